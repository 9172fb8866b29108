// The one road from the settings to a batch run, for the window and
// brindlemark-batch alike: what a run is asked to do, made from the settings
// that it reads. A new run option is read with the settings
// (ParseBrindlemarkConf), set here, and used by the engine (report/).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/batch_run.h"
#include "settings/settings.h"

// The settings that a batch run reads.
struct RunSettings {
  std::string dataDir;             // the data directory, as the prefix of its files' paths
  BrindlemarkConf conf;            // "brindlemark.conf"
  std::int32_t removeRepeats = 0;  // the repetition preference ("setr.txt")

  // The path of a file of the data directory: the prefix and the name.
  std::string DataPath(std::string_view fileName) const;
};

// A run of `action` on the files `chosen`, read in turn as one source, in
// the chosen-file layout or, without any, on the data file "indata.txt" of
// the data directory in the data-file layout. It writes the five files of
// the data directory, with the engine host, the schemes (secure_addresses)
// and the removal of repeated names that the settings give. What the
// settings do not say (a source open already, a wait for another run, the
// count of distinct names) is the caller's to add.
BatchRequest BuildBatchRequest(const RunSettings& settings, BatchAction action,
                               const std::vector<std::string>& chosen = {});
