/*
 * Fills a batch request from the settings and the chosen files; its data-directory paths are made
 * by DataPath.
 */
#include "settings/run_request.h"

std::string RunSettings::DataPath(std::string_view fileName) const {
  // No separator is added, so dataDir must end in one: "data/" and "indata.txt" give
  // "data/indata.txt".
  return ComposeDataPath(dataDir, static_cast<std::int32_t>(dataDir.size()), fileName);
}

BatchRequest BuildBatchRequest(const RunSettings& settings, BatchAction action,
                               const std::vector<std::string>& chosen) {
  BatchRequest request;
  request.action = action;
  request.layout = chosen.empty() ? Layout::DataFile : Layout::ChosenFile;
  request.sources = chosen.empty() ? std::vector{settings.DataPath("indata.txt")} : chosen;
  request.files = RunFiles::From([&settings](std::string_view name) { return settings.DataPath(name); });
  request.engineHost = settings.conf.engineHost;
  // A page or image template in the conf overrides the engine host's, each separately.
  request.counters = ReportCounterUrls(settings.conf);
  request.schemes = settings.conf.secureAddresses ? AddressSchemes::HttpAndHttps : AddressSchemes::Http;
  request.removeRepeats = settings.removeRepeats;
  request.historyFolder = settings.DataPath(kHistoryFolderName);
  request.historyRuns = settings.conf.historyRuns;
  return request;
}
