// The main window's description: its controls and menu, as a form file holds them.
#pragma once

#include "lookup/site_query.h"
#include "platform/form.h"

extern const FormDesc kForm1Desc;
