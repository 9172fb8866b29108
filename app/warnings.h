// The warnings the window shows when the system refuses a file or a launch,
// in the interface language.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "platform/platform.h"

// The text names the file and the system's reason for the error `code`; for
// a source that is not a regular file, that reason; for a data directory
// that another run is writing (native::kFolderBusy), only that and the folder.
std::string FileWarningText(FileAction action, const std::string& path, int code);
// Shows that text in a warning box captioned with the application's title.
void WarnFileProblem(const FileError& e);

// The text names the program, the system's reason, and what to install or
// set so that it can be started.
std::string LaunchWarningText(const LaunchFailure& failure);
void WarnLaunchFailure(const LaunchFailure& failure);

// Writes a settings file and warns when it cannot be written.
void StoreSetting(const std::string& path, std::string_view content);
