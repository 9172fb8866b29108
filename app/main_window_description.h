// The main window's description: its controls and menu, as a form file holds them.
#pragma once

#include "platform/form.h"

extern const FormDesc kForm1Desc;
