// The main window's description: its controls and menu, as a form file holds them.
#pragma once

#include "platform/form.h"

// The example site name shown in the input field's hint and in the warnings.
#define EXAMPLE_DOMAIN "example.com"

extern const FormDesc kForm1Desc;
