#include "report/name_set.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/native_file.h"

namespace {

constexpr unsigned kBlockShift = 21;
constexpr std::size_t kBlockBytes = std::size_t{1} << kBlockShift;
static_assert(kBlockBytes == native::kLargePageBytes);  // NameSet::kBlockBytes

constexpr unsigned kOffsetBits = 36;
constexpr std::size_t kLengthBytes = 3;  // the most a length takes: 6 bits, then 7 a byte
static_assert(NameSet::kMaxNameBytes < (std::size_t{1} << (6 + 7 * (kLengthBytes - 1))));
static_assert(NameSet::kMaxNameBytes + kLengthBytes <= kBlockBytes);

// The share of the names that table k takes: in proportion to 2^(k / kShards).
double ShareOf(unsigned k) {
  constexpr unsigned kShards = NameSet::kShards;
  double total = 0;
  for (unsigned j = 0; j < kShards; ++j) total += std::exp2(static_cast<double>(j) / kShards);
  return std::exp2(static_cast<double>(k) / kShards) / total;
}

}  // namespace

NameSet::NameSet() {
  static_assert(sizeof(tsl::detail_robin_hash::bucket_entry<Ref, false>) == kBucketBytes);
  tables_.reserve(kShards);
  for (unsigned k = 0; k < kShards; ++k) {
    tables_.emplace_back(0, Hash{this}, Equal{this}, BucketAllocator<Ref>(this, k));
    tables_.back().max_load_factor(0.95f);
  }
}

// Twelve bits of the hash (neither those that choose a bucket within a
// table nor those of the tag) choose the table, each its share (ShareOf).
unsigned NameSet::ShardOf(std::size_t hash) {
  static const auto kTableOf = [] {
    std::vector<unsigned char> of(4096);
    double end = 0;
    std::size_t at = 0;
    for (unsigned k = 0; k < kShards; ++k) {
      end += ShareOf(k) * 4096;
      for (; at < of.size() && (at < end || k == kShards - 1); ++at) of[at] = static_cast<unsigned char>(k);
    }
    return of;
  }();
  return kTableOf[(hash >> 40) & 0xFFF];
}

std::size_t NameSet::Size() const {
  std::size_t n = 0;
  for (const Table& t : tables_) n += t.size();
  return n;
}

std::size_t NameSet::HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

std::size_t NameSet::Hash::operator()(const Ref& r) const {
  if (set->isAdding_ && std::memcmp(r.b, set->adding_.b, sizeof r.b) == 0) return set->addingHash_;
  return HashOf(set->Bytes(r));
}

// The table's first choice of bucket for the hash: its count is a power of
// two. The buckets are read here only to fetch memory into the cache early.
const unsigned char* NameSet::BucketFor(std::size_t hash) const {
  const unsigned shard = ShardOf(hash);
  const std::size_t count = tables_[shard].bucket_count();
  if (!buckets_[shard] || count == 0) return nullptr;
  return static_cast<const unsigned char*>(buckets_[shard]) + (hash & (count - 1)) * kBucketBytes;
}

// Fetches the bytes of the names that a lookup of the hash will compare: a
// lookup looks at each bucket from the first choice on, and compares the
// names with the same tag as the hash, until a bucket's distance from its own
// first choice is less than its distance from the lookup's. A bucket of
// tsl::robin_set begins with that distance (a 16-bit number, negative when
// the bucket is empty); the reference lies at valueOffset_, learnt from the
// first insert. What is read here only decides what to fetch: were the layout
// other than this, look-ups would be slower, never wrong, and an offset
// outside the blocks is never fetched.
void NameSet::PrefetchCandidates(std::size_t hash) const {
  const unsigned char* b = BucketFor(hash);
  if (!b || valueOffset_ == 0) return;
  const unsigned shard = ShardOf(hash);
  const unsigned char* const begin = static_cast<const unsigned char*>(buckets_[shard]);
  const unsigned char* const end = begin + tables_[shard].bucket_count() * kBucketBytes;
  for (std::int16_t k = 0; k < 8; ++k, b += kBucketBytes) {
    if (b == end) b = begin;
    std::int16_t dist;
    std::memcpy(&dist, b, sizeof dist);
    if (dist < k) return;
    Ref r;
    std::memcpy(r.b, b + valueOffset_, sizeof r.b);
    if (TagOf(r) != TagOf(hash)) continue;  // not compared
    const std::uint64_t offset = OffsetOf(r);
    if ((offset >> kBlockShift) < blocks_.size())
      __builtin_prefetch(blocks_[offset >> kBlockShift].get() + (offset & (kBlockBytes - 1)));
  }
}

std::size_t NameSet::InsertAll(std::span<const std::string_view> names) {
  std::size_t added = 0;
  Prefetched(names, [&](std::string_view name, std::size_t hash) { added += Insert(name, hash); });
  return added;
}

void NameSet::Reserve(std::size_t names) {
  for (unsigned k = 0; k < kShards; ++k)
    tables_[k].reserve(static_cast<std::size_t>(std::ceil(static_cast<double>(names) * ShareOf(k))));
}

std::uint64_t NameSet::OffsetOf(const Ref& r) {
  std::uint64_t offset = 0;
  for (int i = 4; i >= 0; --i) offset = offset << 8 | r.b[i];
  return offset & ((std::uint64_t{1} << kOffsetBits) - 1);
}

std::string_view NameSet::Bytes(const Ref& r) const {
  const std::uint64_t offset = OffsetOf(r);
  return NameAt(reinterpret_cast<const unsigned char*>(blocks_[offset >> kBlockShift].get() +
                                                       (offset & (kBlockBytes - 1))));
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

bool NameSet::Find(std::string_view name, std::size_t hash) const {
  lookupTag_ = TagOf(hash);
  const Table& table = tables_[ShardOf(hash)];
  return table.find(name, hash) != table.end();
}

bool NameSet::Take(std::string_view name, std::size_t hash) {
  lookupTag_ = TagOf(hash);
  const Table& table = tables_[ShardOf(hash)];
  const auto at = table.find(name, hash);
  if (at == table.end()) return false;
  const std::uint64_t offset = OffsetOf(*at);
  auto& first = reinterpret_cast<unsigned char&>(blocks_[offset >> kBlockShift][offset & (kBlockBytes - 1)]);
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
    isAdding_ = false;
    throw NamesOutOfMemory(Size(), MemoryBytes());
  }
  return true;
}

void NameSet::Add(std::string_view name, std::size_t hash) {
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

  const std::uint64_t tagged = offset | std::uint64_t{TagOf(hash)} << kOffsetBits;
  for (int i = 0; i < 5; ++i) adding_.b[i] = static_cast<unsigned char>(tagged >> (8 * i));
  addingHash_ = hash;
  isAdding_ = true;
  const unsigned shard = ShardOf(hash);
  const auto at = tables_[shard].insert(adding_).first;
  isAdding_ = false;
  if (valueOffset_ == 0)
    valueOffset_ = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&*at) -
                                            static_cast<const unsigned char*>(buckets_[shard])) % kBucketBytes;
}

std::size_t NameSet::MemoryBytes() const {
  std::size_t buckets = 0;
  for (const Table& t : tables_) buckets += t.bucket_count();
  return blocks_.size() * kBlockBytes + buckets * kBucketBytes;
}

DistinctNameCounter::DistinctNameCounter(bool ownThread)
    : batchBytes_(ownThread ? kBatchBytes : kOwnBatchBytes),
      batchNames_(ownThread ? kBatchNames : kOwnBatchNames),
      batch_(FreshBatch()) {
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

DistinctNameCounter::Batch DistinctNameCounter::FreshBatch() {
  Batch batch;
  batch.bytes = std::make_unique_for_overwrite<char[]>(batchBytes_ + NameSet::kMaxNameBytes);
  batch.names.reserve(batchNames_);
  return batch;
}

void DistinctNameCounter::Hand() {
  if (!thread_.joinable()) {
    // The names are in the set, or the set threw: either way the batch is
    // done with.
    struct Emptied {
      Batch& batch;
      ~Emptied() {
        batch.used = 0;
        batch.names.clear();
      }
    } emptied{batch_};
    set_.InsertAll(batch_.names);
    return;
  }
  Batch next;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.size() < kWaitingBatches || failure_; });
    if (failure_) {  // the count has failed: Finish() will say so
      batch_.used = 0;
      batch_.names.clear();
      return;
    }
    full_.push_back(std::move(batch_));
    if (!spare_.empty()) {
      next = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  changed_.notify_all();
  batch_ = next.bytes ? std::move(next) : FreshBatch();
}

void DistinctNameCounter::Count() {
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !full_.empty() || ending_; });
      if (abandoned_ || full_.empty()) return;
      batch = std::move(full_.front());
      full_.pop_front();
    }
    try {
      set_.InsertAll(batch.names);
    } catch (...) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
    }
    batch.used = 0;
    batch.names.clear();
    bool failed;
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(batch));
      failed = failure_ != nullptr;
    }
    changed_.notify_all();
    if (failed) return;
  }
}

std::size_t DistinctNameCounter::Finish() {
  if (!batch_.names.empty()) Hand();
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
