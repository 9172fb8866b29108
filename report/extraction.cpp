#include "report/extraction.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/file_streams.h"
#include "platform/whole_files.h"
#include "report/address_scan.h"
#include "report/run_loop.h"

namespace {

constexpr std::size_t kLeadingMargin = 11;

struct StagingWidths {
  std::size_t trailingMargin;
  std::size_t separatorSpaces;
};

StagingWidths WidthsOf(Layout layout) {
  return layout == Layout::DataFile ? StagingWidths{15, 6} : StagingWidths{23, 19};
}

// Writes the staged line for one source line and its separator line, then
// scans the staged line as reading "o.txt" back delivers it: in reads of at
// most kLineReadLimit bytes. The staged bytes are scanned where they lie in
// the staging buffer, which is what reading them back would give: the
// staged text holds no '\n' and no NUL, so the read-back splits a staged
// line exactly at multiples of kLineReadLimit, and the separator line (all
// spaces) never holds a host.
void StageAndScan(std::string_view line, const StagingWidths& w, AddressSchemes schemes, ByteWriter& staging,
                  HostSink& sink, SecureLeftOut& secureLeftOut) {
  std::size_t textLength = line.size();
  bool newlineToSpace = false;
  if (const void* nul = std::memchr(line.data(), '\0', line.size())) {
    textLength = static_cast<std::size_t>(static_cast<const char*>(nul) - line.data());
  } else if (!line.empty() && line.back() == '\n') {
    newlineToSpace = true;
  }
  const std::size_t stagedLength = kLeadingMargin + textLength + w.trailingMargin + 1;
  const std::size_t total = stagedLength + w.separatorSpaces + 1;

  char* out = staging.Reserve(total);
  std::memset(out, ' ', kLeadingMargin);
  std::memcpy(out + kLeadingMargin, line.data(), textLength);
  if (newlineToSpace) out[kLeadingMargin + textLength - 1] = ' ';
  std::memset(out + kLeadingMargin + textLength, ' ', w.trailingMargin);
  out[stagedLength - 1] = '\n';
  std::memset(out + stagedLength, ' ', w.separatorSpaces);
  out[total - 1] = '\n';

  for (std::size_t offset = 0; offset < stagedLength; offset += kLineReadLimit) {
    const char* piece = out + offset;
    const std::size_t n = std::min(kLineReadLimit, stagedLength - offset);
    ScanLineForAddresses(
        schemes, piece, n,
        [&](std::size_t start, std::size_t end) { sink(std::string_view(piece + start, end - start)); },
        &secureLeftOut);
  }
  staging.Commit(total);
}

}  // namespace

ExtractionResult RunExtraction(const ExtractionConfig& config, const std::string& sourcePath, RunObserver& observer,
                               DistinctNameCounter* distinct) {
  SourceReader sources;
  if (auto e = sources.Open({sourcePath}, false)) return {0, e};
  sources.ReadNothingFromOutputs(config.files);
  return RunExtraction(config, sources, observer, distinct);
}

ExtractionResult RunExtraction(const ExtractionConfig& config, SourceReader& sources, RunObserver& observer,
                               DistinctNameCounter* distinct) {
  const RunFiles& files = config.files;
  // Whatever opened is closed by the destructors on an early return.
  ByteWriter names, staging, report;
  if (auto e = names.Open(files.names)) return {0, e};
  if (auto e = staging.Open(files.staging)) return {0, e};
  if (auto e = report.Open(files.report)) return {0, e};
  // The staging file is not read: the staged lines are scanned where they
  // lie in memory, which is what reading it back would give (StageAndScan).
  // It is still opened for reading once, and closed at once, so that a
  // staging file that may be written but not read stops the run with that
  // error, as reading it back would.
  if (auto e = ProbeFile(files.staging)) return {0, e};

  WriteReportHeader(report);
  HostSink sink(report, names, config.layout, config.Counters(), distinct);
  const StagingWidths widths = WidthsOf(config.layout);
  SecureLeftOut secureLeftOut;
  const bool cancelled =
      ReadEachLine(sources, kLineReadLimit, BatchStage::Source, observer, [&](std::string_view line) {
        StageAndScan(line, widths, config.schemes, staging, sink, secureLeftOut);
        return !staging.Failed() && !report.Failed() && !names.Failed();
      });
  const std::optional<FileError> failure = CloseRunFiles(sources, {&staging, &names}, report);
  return {sink.Rows(), failure, cancelled && !failure, secureLeftOut.links, secureLeftOut.hosts.size()};
}
