// Finding host names after "http:" and "HTTP:" (and "https:" and "HTTPS:"
// when asked) in one line of staged text: a staged line, or one of the
// pieces of a longer one that reading the staging file back would give. The
// extraction run scans the staged bytes in memory, where it staged them.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

// The 30 bytes that end a host: the space and every ASCII punctuation
// character except '-', '.' and '_'. Every other byte continues a host.
inline constexpr std::array<bool, 256> kHostDelimiter = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view(" !\"#$%&'()*+,/:;<=>?@[\\]^`{|}~")) t[c] = true;
  return t;
}();

// The "https:" and "HTTPS:" addresses that a scan for "http:" alone passes
// over: how many, and their distinct hosts, as a scan for both would find
// them.
struct SecureLeftOut {
  std::size_t links = 0;
  std::unordered_set<std::string> hosts;
};

// Which schemes begin an address: "http:" and "HTTP:" only, or also
// "https:" and "HTTPS:" (the secure_addresses setting).
enum class AddressSchemes { Http, HttpAndHttps };

// Yields each host of the line b[0..n) as yield(start, end), end excluded, in
// order. A host starts seven bytes after the 'h' of "http:" or "HTTP:" (the
// colon and the two bytes after it are skipped whatever they are); its first
// byte is taken without a test and it runs up to the next delimiter, where the
// search goes on one byte further. With no delimiter left in the line the
// host ends at the line's end; a start at or past the end gives no host.
//
// With kWithHttps, "https:" and "HTTPS:" begin an address too (no other
// mixture of cases, as for "http:"), and everything after the scheme is as
// for "http:": the host starts eight bytes after the 'h' of "https:". Either
// way a host starts three bytes after the scheme's colon, and the colon must
// lie before the line's last byte.
//
// Without kWithHttps, `secureLeftOut` (when given) counts the "https:" and
// "HTTPS:" addresses that the scan passes over, and keeps their hosts, at
// the cost of one test at a colon that begins no address.
template <bool kWithHttps = false, class Yield>
void ScanLineForAddresses(const char* b, std::size_t n, Yield&& yield, SecureLeftOut* secureLeftOut = nullptr) {
  if (n < 6) return;
  const auto* p = reinterpret_cast<const unsigned char*>(b);
  const std::size_t lastColon = n - 2;  // the colon of a match at i = n - 6
  std::size_t i = 0;
  for (;;) {
    const std::size_t from = i + 4;
    if (from > lastColon) return;
    const void* hit = std::memchr(p + from, ':', lastColon - from + 1);
    if (hit == nullptr) return;
    const std::size_t colon = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - p);
    const unsigned char* http = p + colon - 4;
    bool found = std::memcmp(http, "http", 4) == 0 || std::memcmp(http, "HTTP", 4) == 0;
    if constexpr (kWithHttps) {
      if (!found && colon > from) {  // an "https" that starts where the search does, or later
        const unsigned char* https = p + colon - 5;
        found = std::memcmp(https, "https", 5) == 0 || std::memcmp(https, "HTTPS", 5) == 0;
      }
    }
    if constexpr (!kWithHttps) {
      if (!found && secureLeftOut != nullptr && colon > from) {
        const unsigned char* https = p + colon - 5;
        if (std::memcmp(https, "https", 5) == 0 || std::memcmp(https, "HTTPS", 5) == 0) {
          ++secureLeftOut->links;
          if (const std::size_t start = colon + 3; start < n) {
            std::size_t j = start + 1;
            while (j < n && !kHostDelimiter[p[j]]) ++j;
            secureLeftOut->hosts.emplace(reinterpret_cast<const char*>(p + start), j - start);
          }
        }
      }
    }
    if (!found) {
      i = colon - 3;
      continue;
    }
    const std::size_t start = colon + 3;
    if (start >= n) return;
    std::size_t j = start + 1;
    while (j < n && !kHostDelimiter[p[j]]) ++j;
    yield(start, j);
    if (j >= n) return;
    i = j + 1;
  }
}

// The scan for the given schemes; with Http alone, the "https:" schemes
// passed over are counted, with their hosts, in `secureLeftOut` when it is
// given.
template <class Yield>
void ScanLineForAddresses(AddressSchemes schemes, const char* b, std::size_t n, Yield&& yield,
                          SecureLeftOut* secureLeftOut = nullptr) {
  if (schemes == AddressSchemes::HttpAndHttps) ScanLineForAddresses<true>(b, n, yield);
  else ScanLineForAddresses<false>(b, n, yield, secureLeftOut);
}
