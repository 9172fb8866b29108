// The removal of repeated names on an arbitrary name list, in a temporary
// data directory. Checked: it succeeds; "ou.txt" and "oud.html" are exactly
// what the plain method gives (every name looked up by reading "ou.txt" from
// its start in reads of 99 characters); for a list without NUL bytes,
// "ou.txt" read back in those pieces holds every piece of the list once; and
// brindlemark-batch's count of distinct lines is that of a standard set.
#include <cstdint>
#include <cstring>
#include <set>

#include "fuzz/fuzz_support.h"
#include "report/duplicate_removal.h"
#include "report/extraction.h"
#include "report/name_set.h"
#include "report/report_writer.h"
#include "support/plain_removal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  const RunFiles files = RunFiles::From([](std::string_view name) { return fuzz::In(std::string(name)); });
  fuzz::WriteBytes(fuzz::In("outdata.txt"), list);

  FUZZ_CHECK(!RemoveRepeatedNames(files, "www.yandex.ru").error);
  const std::string distinct = fuzz::ReadBytes(fuzz::In("ou.txt"));
  const std::string report = fuzz::ReadBytes(fuzz::In("oud.html"));
  FUZZ_CHECK(fuzz::ReadBytes(fuzz::In("outdata.txt")) == list);

  FUZZ_CHECK(PlainRemoveRepeatedNames(fuzz::In("outdata.txt"), fuzz::In("plain.html"), fuzz::In("plain.txt")));
  FUZZ_CHECK(distinct == fuzz::ReadBytes(fuzz::In("plain.txt")));
  FUZZ_CHECK(report == fuzz::ReadBytes(fuzz::In("plain.html")));

  if (list.find('\0') == std::string_view::npos) {
    std::set<std::string_view> pieces;
    for (std::string_view piece : fuzz::Reads(distinct, kNameReadLimit))
      FUZZ_CHECK(pieces.insert(piece).second);  // each name once
    for (std::string_view piece : fuzz::Reads(list, kNameReadLimit)) FUZZ_CHECK(pieces.count(piece) == 1);
  }

  // The counter of distinct names, given the list's lines.
  const std::vector<std::string_view> lines = fuzz::Reads(list, kLineReadLimit + 1);
  DistinctNameCounter counter;
  for (std::string_view line : lines) counter.Add(line);
  FUZZ_CHECK(counter.Finish() == std::set<std::string_view>(lines.begin(), lines.end()).size());
  return 0;
}
