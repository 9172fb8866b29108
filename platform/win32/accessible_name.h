// Names that screen readers read for controls whose name the system would
// otherwise take from whatever label comes before them (an edit field has
// no caption of its own): set through the system's Dynamic Annotation
// (IAccPropServices). Where that is missing (Wine), nothing is set.
#pragma once

#include <windows.h>

#include <string>

// Gives `control` the accessible name `name`.
void SetAccessibleName(HWND control, const std::wstring& name);
