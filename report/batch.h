// The batch commands without the window: an extraction run, the removal of
// repeated names when the preference asks for it, and the file to show.
// The window's commands and a command-line program both use this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "report/duplicate_removal.h"
#include "report/extraction.h"
#include "report/file_io.h"
#include "report/report_writer.h"

enum class BatchAction {
  ExtractAddresses,  // shows the name list: "outdata.txt", or "ou.txt" after a removal
  CountTic,          // shows the report: "out.html", or "oud.html" after a removal
};

// Whether repeated names are removed after a run: never with 0; with 1 only
// when the run found two addresses or more; with any other value always.
bool RepeatedNamesToRemove(std::int32_t removeRepeats, std::int32_t addressCount);

struct BatchOutcome {
  std::optional<FileError> error;  // set: nothing is to be shown
  std::string fileToShow;          // DataPath of the file to show otherwise
  bool removed = false;            // RemoveRepeatedNames ran
};

// What follows an extraction run: RemoveRepeatedNames when
// RepeatedNamesToRemove(RemoveRepeats, AddressCount) says so, and the file
// that the action shows.
BatchOutcome FinishBatch(BatchAction action);

// Runs the extraction from `sourcePath` in `layout`, then RemoveRepeatedNames
// when RepeatedNamesToRemove(RemoveRepeats, AddressCount) says so, and names
// the file that the action shows.
BatchOutcome RunBatch(BatchAction action, Layout layout, const std::string& sourcePath,
                      const RunProgress& progress = {});
