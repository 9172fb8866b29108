/*
 * Turns a failure into words in the interface language and passes them, with a caption, to the
 * current platform's message box, keeping no state.
 */
#include "texts/warning_boxes.h"

void ShowBox(const BoxText& box) { CurrentPlatform().MessageBox(box.text, box.caption); }

void WarnFileProblem(std::int32_t language, const FileError& e) {
  CurrentPlatform().MessageBox(FileWarningText(language, e.action, e.path, e.code), ApplicationTitle());
}

void WarnLaunchFailure(std::int32_t language, const LaunchFailure& failure) {
  CurrentPlatform().MessageBox(LaunchWarningText(language, failure), ApplicationTitle());
}

// Unlike the functions above, shows nothing: the caller gets the text and caption to put up
// itself.
BoxText SecureLinksQuestion(std::int32_t language) { return {SecureLinksQuestionText(language), ApplicationTitle()}; }
