// One batch command without the window: an extraction run, the removal of
// repeated names when the preference asks for it, and the file to show. The
// window's commands and brindlemark-batch both run their commands here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "report/duplicate_removal.h"
#include "report/extraction.h"
#include "report/report_writer.h"
#include "report/run_files.h"

enum class BatchAction {
  ExtractAddresses,  // shows the name list: "outdata.txt", or "ou.txt" after a removal
  CountTic,          // shows the report: "out.html", or "oud.html" after a removal
};

// Whether repeated names are removed after a run: never with 0; with 1 only
// when the run found two addresses or more; with any other value always.
bool RepeatedNamesToRemove(std::int32_t removeRepeats, std::int32_t addressCount);

struct BatchRequest {
  BatchAction action = BatchAction::ExtractAddresses;
  Layout layout = Layout::DataFile;
  std::string source;          // the file the run reads
  RunFiles files;              // the files it writes
  std::string engineHost;      // of the links and counter images in the reports
  std::int32_t removeRepeats = 0;
  AddressSchemes schemes = AddressSchemes::Http;  // "https:" addresses too with HttpAndHttps
  RunProgress progress;            // through the source, then through the name list
};

struct BatchOutcome {
  std::optional<FileError> error;  // set: nothing is to be shown
  std::int32_t addressCount = 0;   // rows the run wrote
  std::string fileToShow;          // the path of the file to show otherwise
  bool removed = false;            // RemoveRepeatedNames ran
  bool cancelled = false;          // the progress call stopped it: nothing is to be shown
};

// Runs the extraction, then RemoveRepeatedNames when
// RepeatedNamesToRemove(request.removeRepeats, rows written) says so, and
// names the file that the action shows.
BatchOutcome RunBatch(const BatchRequest& request);
