// ScanLineForAddresses on arbitrary bytes: every host lies inside the line,
// starts seven bytes after an "http:" or "HTTP:", holds no delimiter after its
// first byte, ends at a delimiter or at the line's end, and the hosts come in
// order; the result is that of the plain byte-by-byte scan.
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "report/address_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the line's size, so that a read past its end is caught.
  auto line = std::make_unique<char[]>(size);
  if (size) std::memcpy(line.get(), data, size);
  const std::string_view b(line.get(), size);

  std::vector<std::pair<std::size_t, std::size_t>> hosts;
  ScanLineForAddresses(line.get(), size, [&](std::size_t start, std::size_t end) { hosts.emplace_back(start, end); });

  std::size_t searchedFrom = 0;
  for (const auto& [start, end] : hosts) {
    FUZZ_CHECK(start >= 7 && start >= searchedFrom + 7);
    FUZZ_CHECK(start < end && end <= size);
    const std::string_view scheme = b.substr(start - 7, 5);
    FUZZ_CHECK(scheme == "http:" || scheme == "HTTP:");
    for (std::size_t k = start + 1; k < end; ++k) {
      FUZZ_CHECK(!fuzz::IsHostDelimiter(static_cast<unsigned char>(b[k])));
      FUZZ_CHECK(!kHostDelimiter[static_cast<unsigned char>(b[k])]);
    }
    if (end < size) FUZZ_CHECK(fuzz::IsHostDelimiter(static_cast<unsigned char>(b[end])));
    searchedFrom = end + 1;
  }
  FUZZ_CHECK(hosts == fuzz::PlainScan(b));
  return 0;
}
