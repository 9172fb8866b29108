#include "report/duplicate_removal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_streams.h"
#include "report/name_set.h"
#include "report/report_writer.h"
#include "report/run_loop.h"

namespace {

// The names that reading the distinct-name list from its start would give:
// the complete pieces (each ends in '\n' or has kNameReadLimit bytes), and
// the bytes after the last of them, which a read at the end gives as one more
// name when there are any.
class DistinctNames {
 public:
  bool Contains(std::string_view name) const {
    return (!name.empty() && complete_.Contains(name)) || (!tail_.empty() && name == tail_);
  }

  // The name was appended to the list.
  void Append(std::string_view name) {
    if (tail_.empty()) {
      tail_.assign(CutPieces(name));
    } else {
      tail_.append(name);
      const std::string rest(CutPieces(tail_));
      tail_ = rest;
    }
  }

 private:
  std::string_view CutPieces(std::string_view bytes) {
    for (;;) {
      const std::size_t window = std::min(bytes.size(), kNameReadLimit);
      std::size_t piece;
      if (const void* nl = std::memchr(bytes.data(), '\n', window)) {
        piece = static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data()) + 1;
      } else if (bytes.size() >= kNameReadLimit) {
        piece = kNameReadLimit;
      } else {
        return bytes;
      }
      complete_.Insert(bytes.substr(0, piece));
      bytes.remove_prefix(piece);
    }
  }

  NameSet complete_;
  std::string tail_;
};

}  // namespace

RemovalResult RemoveRepeatedNames(const RunFiles& files, const CounterUrls& counters, RunObserver& observer) {
  LineReader names;
  ByteWriter report, distinct;
  if (auto e = names.Open(files.names, LineEnds::Raw)) return {e};
  if (auto e = report.Open(files.distinctReport)) return {e};
  if (auto e = distinct.Open(files.distinctNames)) return {e};

  WriteReportHeader(report);
  const ReportRowWriter rows(Layout::DataFile, counters);
  DistinctNames seen;
  const bool cancelled =
      ReadEachLine(names, kNameReadLimit, BatchStage::NameList, observer, [&](std::string_view line) {
        // A name is compared and written as a C string: up to its first NUL.
        if (const void* nul = std::memchr(line.data(), '\0', line.size()))
          line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
        if (seen.Contains(line)) return true;
        distinct.Write(line);
        seen.Append(line);
        rows.WriteRow(report, line);
        return !report.Failed() && !distinct.Failed();
      });
  const std::optional<FileError> failure = CloseRunFiles(names, {&distinct}, report);
  return {failure, cancelled && !failure};
}

RemovalResult WriteDistinctNames(const NameSet& names, const RunFiles& files, const CounterUrls& counters,
                                 RunObserver& observer) {
  ByteWriter report, distinct;
  if (auto e = report.Open(files.distinctReport)) return {e};
  if (auto e = distinct.Open(files.distinctNames)) return {e};

  WriteReportHeader(report);
  const ReportRowWriter rows(Layout::DataFile, counters);
  const std::uint64_t total = names.NameBytes() + names.Size();
  observer.StageBegan(BatchStage::NameList, total);
  // The observer is told after each thousandth of the bytes, at most after
  // each name, and at the end.
  const std::uint64_t step = std::max<std::uint64_t>(total / 1000, 1);
  std::uint64_t written = 0, reported = 0;
  bool cancelled = false;
  std::string line;
  names.ForEach([&](std::string_view name) {
    if (cancelled || report.Failed() || distinct.Failed()) return;
    // The name as the name list's line gives it, line end included.
    line.assign(name);
    line += '\n';
    distinct.Write(line);
    rows.WriteRow(report, line);
    written += line.size();
    if (written - reported >= step) {
      reported = written;
      cancelled = !observer.Progressed(written);
    }
  });
  if (!cancelled && !report.Failed() && !distinct.Failed() && reported != total)
    cancelled = !observer.Progressed(total);
  std::optional<FileError> failure = distinct.Close();
  if (!failure) WriteReportTrailer(report);
  std::optional<FileError> e = report.Close();
  if (!failure) failure = std::move(e);
  return {failure, cancelled && !failure};
}
