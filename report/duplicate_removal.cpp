#include "report/duplicate_removal.h"

#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_writer.h"
#include "settings/settings.h"

namespace {

// A set of byte strings of at most 255 bytes: open addressing over slots
// that hold the hash and the place of the bytes in one contiguous store, so
// that a lookup mostly touches one slot and one run of bytes.
class NameSet {
 public:
  NameSet() : slots_(1 << 10) {}

  bool Contains(std::string_view s) const { return slots_[Find(s, Hash(s))].used(); }

  void Insert(std::string_view s) {
    const std::uint64_t h = Hash(s);
    Slot& slot = slots_[Find(s, h)];
    if (slot.used()) return;
    slot.hash = h;
    slot.place = (static_cast<std::uint64_t>(bytes_.size()) << 8) | s.size();
    bytes_.append(s);
    if (++count_ * 2 > slots_.size()) Grow();
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t place = 0;  // offset << 8 | length; 0 when unused
    bool used() const { return place != 0; }
  };

  static std::uint64_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

  std::string_view Bytes(const Slot& slot) const {
    return std::string_view(bytes_).substr(slot.place >> 8, slot.place & 0xFF);
  }
  // The slot that holds s, or the free slot where it goes. Empty strings
  // are never stored (an unused slot has place 0).
  std::size_t Find(std::string_view s, std::uint64_t h) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (!slot.used() || (slot.hash == h && Bytes(slot) == s)) return i;
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.used()) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].used()) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::string bytes_ = std::string(1, '\0');  // offset 0 is never a name's
  std::size_t count_ = 0;
};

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

std::optional<FileError> RemoveRepeatedNames() {
  LineReader names;
  ByteWriter report, distinct;
  if (auto e = names.Open(DataPath("outdata.txt"), LineEnds::Raw)) return e;
  if (auto e = report.Open(DataPath("oud.html"))) return e;
  if (auto e = distinct.Open(DataPath("ou.txt"))) return e;

  WriteReportHeader(report);
  const ReportRowWriter rows(Layout::DataFile, Settings.engineHost);
  DistinctNames seen;
  std::string_view line;
  while (names.ReadLine(line, kNameReadLimit)) {
    // A name is compared and written as a C string: up to its first NUL.
    if (const void* nul = std::memchr(line.data(), '\0', line.size()))
      line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
    if (seen.Contains(line)) continue;
    distinct.Write(line);
    seen.Append(line);
    rows.WriteRow(report, line);
    if (report.Failed() || distinct.Failed()) break;
  }
  std::optional<FileError> failure = names.Error();
  const auto keepFirst = [&failure](std::optional<FileError> e) {
    if (!failure) failure = std::move(e);
  };
  names.Close();
  keepFirst(distinct.Close());
  if (!failure) WriteReportTrailer(report);
  keepFirst(report.Close());
  return failure;
}
