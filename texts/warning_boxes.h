// The window's boxes for the words of texts/interface_text.h: shown through
// the platform, captioned with the application's title. The window's logic
// only; the engine and brindlemark-batch show no box.
#pragma once

#include <cstdint>

#include "platform/file_error.h"
#include "platform/platform.h"
#include "texts/interface_text.h"

// Shows the box as a warning box.
void ShowBox(const BoxText& box);
// FileWarningText in a warning box.
void WarnFileProblem(std::int32_t language, const FileError& e);
// LaunchWarningText in a warning box.
void WarnLaunchFailure(std::int32_t language, const LaunchFailure& failure);
// The question whether to find "https:" links too (SecureLinksQuestionText).
BoxText SecureLinksQuestion(std::int32_t language);
