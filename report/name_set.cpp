#include "report/name_set.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "report/extraction.h"

namespace {

constexpr unsigned kBlockShift = 20;
constexpr std::size_t kBlockBytes = std::size_t{1} << kBlockShift;
constexpr std::size_t kLengthBytes = 3;  // the most a length takes, 7 bits a byte
static_assert(NameSet::kMaxNameBytes < (std::size_t{1} << (7 * kLengthBytes)));
static_assert(NameSet::kMaxNameBytes + kLengthBytes <= kBlockBytes);

}  // namespace

NameSet::NameSet() : table_(0, Hash{this}, Equal{this}) {
  static_assert(sizeof(tsl::detail_robin_hash::bucket_entry<Ref, false>) == 8);
  table_.max_load_factor(0.95f);
}

std::size_t NameSet::Hash::operator()(std::string_view name) const {
  return std::hash<std::string_view>{}(name);
}

std::string_view NameSet::Bytes(const Ref& r) const {
  std::uint64_t offset = 0;
  for (int i = 4; i >= 0; --i) offset = offset << 8 | r.b[i];
  const auto* p = reinterpret_cast<const unsigned char*>(blocks_[offset >> kBlockShift].get() +
                                                         (offset & (kBlockBytes - 1)));
  std::size_t length = 0;
  for (unsigned shift = 0;; shift += 7) {
    const unsigned char c = *p++;
    length |= std::size_t{c & 0x7Fu} << shift;
    if (c < 0x80) break;
  }
  return {reinterpret_cast<const char*>(p), length};
}

bool NameSet::Insert(std::string_view name) {
  if (name.size() > kMaxNameBytes) throw std::length_error("NameSet: name too long");
  // The name goes after the bytes in use, and stays there when it is new.
  if (blocks_.empty() || used_ + kLengthBytes + name.size() > kBlockBytes) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    used_ = 0;
  }
  const std::uint64_t offset = (std::uint64_t{blocks_.size() - 1} << kBlockShift) | used_;
  unsigned char* p = reinterpret_cast<unsigned char*>(blocks_.back().get() + used_);
  std::size_t length = name.size();
  while (length >= 0x80) {
    *p++ = static_cast<unsigned char>(length | 0x80);
    length >>= 7;
  }
  *p++ = static_cast<unsigned char>(length);
  if (!name.empty()) std::memcpy(p, name.data(), name.size());

  Ref r;
  for (int i = 0; i < 5; ++i) r.b[i] = static_cast<unsigned char>(offset >> (8 * i));
  if (!table_.insert(r).second) return false;
  used_ = static_cast<std::size_t>(reinterpret_cast<char*>(p) - blocks_.back().get()) + name.size();
  return true;
}

bool NameSet::Contains(std::string_view name) const { return table_.find(name) != table_.end(); }

std::size_t NameSet::MemoryBytes() const {
  return blocks_.size() * kBlockBytes + table_.bucket_count() * sizeof(tsl::detail_robin_hash::bucket_entry<Ref, false>);
}

std::optional<FileError> CountDistinctLines(const std::string& path, std::size_t& count) {
  LineReader lines;
  if (auto e = lines.Open(path, LineEnds::Raw)) return e;
  NameSet seen;
  std::string_view line;
  // A host is shorter than a read of the staging file, so every line of a
  // name list comes whole.
  while (lines.ReadLine(line, kLineReadLimit + 1)) seen.Insert(line);
  count = seen.Size();
  return lines.Error();
}
