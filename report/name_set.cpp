#include "report/name_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/native_file.h"

namespace {

constexpr unsigned kBlockShift = 21;
constexpr std::size_t kBlockBytes = std::size_t{1} << kBlockShift;
static_assert(kBlockBytes == native::kLargePageBytes);  // NameSet::kBlockBytes

constexpr unsigned kOffsetBits = 36;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
constexpr std::size_t kLengthBytes = 3;  // the most a length takes: 6 bits, then 7 a byte
static_assert(NameSet::kMaxNameBytes < (std::size_t{1} << (6 + 7 * (kLengthBytes - 1))));
static_assert(NameSet::kMaxNameBytes + kLengthBytes <= kBlockBytes);

// A table's first size, and its load when it grows.
constexpr unsigned kFirstBits = 4;
constexpr double kMaxLoad = 0.95;
// A table's slots are chosen by the top bits of the hash, which also make
// its tag: a table has 2^28 slots at most.
constexpr unsigned kMostBits = 64 - kOffsetBits;

// The share of the names that table k takes: in proportion to 2^(k / kShards).
double ShareOf(unsigned k) {
  constexpr unsigned kShards = NameSet::kShards;
  double total = 0;
  for (unsigned j = 0; j < kShards; ++j) total += std::exp2(static_cast<double>(j) / kShards);
  return std::exp2(static_cast<double>(k) / kShards) / total;
}

// Twelve bits of the hash (below those that choose a slot and make the tag)
// choose the table, each its share (ShareOf).
const std::array<unsigned char, 4096> kTableOf = [] {
  std::array<unsigned char, 4096> of{};
  double end = 0;
  std::size_t at = 0;
  for (unsigned k = 0; k < NameSet::kShards; ++k) {
    end += ShareOf(k) * 4096;
    for (; at < of.size() && (at < end || k == NameSet::kShards - 1); ++at) of[at] = static_cast<unsigned char>(k);
  }
  return of;
}();

std::size_t LimitOf(unsigned bits) {
  return static_cast<std::size_t>(static_cast<double>(std::size_t{1} << bits) * kMaxLoad);
}

}  // namespace

NameSet::~NameSet() {
  for (Table& t : tables_) native::FreeLarge(t.cells);
}

unsigned NameSet::ShardOf(std::size_t hash) { return kTableOf[(hash >> 24) & 0xFFF]; }

std::size_t NameSet::Size() const {
  std::size_t n = 0;
  for (const Table& t : tables_) n += t.size;
  return n;
}

std::size_t NameSet::HashOf(std::string_view name) { return XXH3_64bits(name.data(), name.size()); }

// A look-up reads the slots from the first choice on, and compares the names
// whose tag is the hash's, until a slot is empty or holds a name nearer to
// its own first choice than the look-up is to its own (Robin Hood order).
std::uint64_t* NameSet::Find(std::string_view name, std::size_t hash) const {
  const Table& t = tables_[ShardOf(hash)];
  if (!t.cells) return nullptr;
  const std::size_t mask = (std::size_t{1} << t.bits) - 1;
  std::size_t at = HomeOf(t, hash);
  for (std::size_t distance = 0;; ++distance, at = (at + 1) & mask) {
    const std::uint64_t slot = t.cells[at];
    if (slot == 0 || ((at - HomeOfSlot(t, slot)) & mask) < distance) return nullptr;
    if (SameTag(slot, hash)) {
      const std::string_view held = NameAt(reinterpret_cast<const unsigned char*>(At((slot & kOffsetMask) - 1)));
      if (held == name) return t.cells + at;
    }
  }
}

// What is read here only decides what to fetch.
void NameSet::PrefetchCandidate(std::size_t hash) const {
  const Table& t = tables_[ShardOf(hash)];
  if (!t.cells) return;
  const std::size_t mask = (std::size_t{1} << t.bits) - 1;
  std::size_t at = HomeOf(t, hash);
  for (std::size_t distance = 0; distance < 8; ++distance, at = (at + 1) & mask) {
    const std::uint64_t slot = t.cells[at];
    if (slot == 0 || ((at - HomeOfSlot(t, slot)) & mask) < distance) return;
    if (SameTag(slot, hash)) {
      __builtin_prefetch(At((slot & kOffsetMask) - 1));
      return;
    }
  }
}

std::size_t NameSet::InsertAll(std::span<const std::string_view> names) {
  std::size_t added = 0;
  Prefetched(names, [&](std::string_view name, std::size_t hash) { added += Insert(name, hash); });
  return added;
}

void NameSet::Reserve(std::size_t names) {
  for (unsigned k = 0; k < kShards; ++k) {
    Table& t = tables_[k];
    const auto want = static_cast<std::size_t>(std::ceil(static_cast<double>(names) * ShareOf(k)));
    unsigned bits = std::max(t.bits, kFirstBits);
    while (LimitOf(bits) < want && bits < kMostBits) ++bits;
    if (bits != t.bits) Grow(t, bits);
  }
}

std::string_view NameSet::NameAt(const unsigned char* p) {
  unsigned char c = *p++;
  std::size_t length = c & 0x3Fu;
  for (unsigned shift = 6; c >= 0x80; shift += 7) {
    c = *p++;
    length |= std::size_t{c & 0x7Fu} << shift;
  }
  return {reinterpret_cast<const char*>(p), length};
}

bool NameSet::Take(std::string_view name, std::size_t hash) {
  const std::uint64_t* slot = Find(name, hash);
  if (!slot) return false;
  auto& first = const_cast<unsigned char&>(*reinterpret_cast<const unsigned char*>(At((*slot & kOffsetMask) - 1)));
  if (first & kTakenBit) return false;
  first |= kTakenBit;
  return true;
}

bool NameSet::Insert(std::string_view name, std::size_t hash) {
  if (Find(name, hash)) return false;
  if (name.size() > kMaxNameBytes) throw std::length_error("NameSet: name too long");
  try {
    Add(name, hash);
  } catch (const std::bad_alloc&) {
    throw NamesOutOfMemory(Size(), MemoryBytes());
  }
  return true;
}

// Puts a slot in its place in a table with room for it: from its first
// choice on, it takes the place of the first slot nearer to its own first
// choice, which goes on the same way.
void NameSet::Place(Table& t, std::uint64_t slot) {
  const std::size_t mask = (std::size_t{1} << t.bits) - 1;
  std::size_t at = HomeOfSlot(t, slot);
  for (std::size_t distance = 0;; ++distance, at = (at + 1) & mask) {
    std::uint64_t& here = t.cells[at];
    if (here == 0) {
      here = slot;
      return;
    }
    const std::size_t hereDistance = (at - HomeOfSlot(t, here)) & mask;
    if (hereDistance < distance) {
      std::swap(here, slot);
      distance = hereDistance;
    }
  }
}

// The slots move to a table of 2^bits; the names are not read. The old
// slots are given back after the new ones are taken.
void NameSet::Grow(Table& t, unsigned bits) {
  if (bits > kMostBits) throw std::length_error("NameSet: too many names");
  const std::size_t count = std::size_t{1} << bits;
  auto* cells = static_cast<std::uint64_t*>(native::AllocateLarge(count * kSlotBytes));
  if (!cells) throw std::bad_alloc();
  std::memset(cells, 0, count * kSlotBytes);
  slotBytes_ += count * kSlotBytes;
  NotePeak();
  Table grown{cells, bits, t.size, LimitOf(bits)};
  if (t.cells) {
    const std::size_t oldCount = std::size_t{1} << t.bits;
    for (std::size_t i = 0; i < oldCount; ++i)
      if (t.cells[i] != 0) Place(grown, t.cells[i]);
    native::FreeLarge(t.cells);
    slotBytes_ -= oldCount * kSlotBytes;
  }
  t = grown;
}

void NameSet::Add(std::string_view name, std::size_t hash) {
  Table& t = tables_[ShardOf(hash)];
  if (t.size >= t.limit) Grow(t, t.cells ? t.bits + 1 : kFirstBits);
  // The name goes after the bytes in use.
  if (blocks_.empty() || used_ + kLengthBytes + name.size() > kBlockBytes) {
    if ((blocks_.size() + 1) << kBlockShift > std::uint64_t{1} << kOffsetBits)
      throw std::length_error("NameSet: too many names");
    if (!blocks_.empty()) blockUsed_.push_back(static_cast<std::uint32_t>(used_));
    std::unique_ptr<char[], FreeBlock> block(static_cast<char*>(native::AllocateLarge(kBlockBytes)));
    if (!block) throw std::bad_alloc();
    blocks_.push_back(std::move(block));
    used_ = 0;
    NotePeak();
  }
  const std::uint64_t offset = (std::uint64_t{blocks_.size() - 1} << kBlockShift) | used_;
  unsigned char* p = reinterpret_cast<unsigned char*>(blocks_.back().get() + used_);
  std::size_t length = name.size() >> 6;
  *p++ = static_cast<unsigned char>((name.size() & 0x3F) | (length ? 0x80 : 0));
  for (; length; length >>= 7) *p++ = static_cast<unsigned char>((length & 0x7F) | (length >= 0x80 ? 0x80 : 0));
  if (!name.empty()) std::memcpy(p, name.data(), name.size());
  used_ = static_cast<std::size_t>(reinterpret_cast<char*>(p) - blocks_.back().get()) + name.size();
  nameBytes_ += name.size();
  Place(t, (hash & ~kOffsetMask) | (offset + 1));
  ++t.size;
}

std::size_t NameSet::MemoryBytes() const {
  std::size_t cellCount = 0;
  for (const Table& t : tables_)
    if (t.cells) cellCount += std::size_t{1} << t.bits;
  return blocks_.size() * kBlockBytes + cellCount * kSlotBytes;
}

DistinctNameCounter::DistinctNameCounter(bool ownThread) : ownThread_(ownThread), batch_(FreshBatch()) {
  if (ownThread) thread_ = native::StartThreadWithoutSignals([this] { Count(); });
}

DistinctNameCounter::~DistinctNameCounter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = abandoned_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

NameBatch DistinctNameCounter::FreshBatch() const {
  return ownThread_ ? NameBatch(kBatchBytes, kBatchNames) : NameBatch();
}

void DistinctNameCounter::Hand() {
  if (!thread_.joinable()) {
    // The names are in the set, or the set threw: either way the batch is
    // done with.
    struct Emptied {
      NameBatch& batch;
      ~Emptied() { batch.Clear(); }
    } emptied{batch_};
    set_.InsertAll(batch_.Names());
    return;
  }
  std::optional<NameBatch> next;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.size() < kWaitingBatches || failure_; });
    if (failure_) {  // the count has failed: Finish() will say so
      batch_.Clear();
      return;
    }
    full_.push_back(std::move(batch_));
    if (!spare_.empty()) {
      next.emplace(std::move(spare_.back()));
      spare_.pop_back();
    }
  }
  changed_.notify_all();
  batch_ = next ? std::move(*next) : FreshBatch();
}

void DistinctNameCounter::Count() {
  for (;;) {
    std::optional<NameBatch> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !full_.empty() || ending_; });
      if (abandoned_ || full_.empty()) return;
      batch.emplace(std::move(full_.front()));
      full_.pop_front();
    }
    try {
      set_.InsertAll(batch->Names());
    } catch (...) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
    }
    batch->Clear();
    bool failed;
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(*batch));
      failed = failure_ != nullptr;
    }
    changed_.notify_all();
    if (failed) return;
  }
}

std::size_t DistinctNameCounter::Finish() {
  if (!batch_.Empty()) Hand();
  if (!thread_.joinable()) return set_.Size();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  return set_.Size();
}
