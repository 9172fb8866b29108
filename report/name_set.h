// A set of names (byte strings) kept flat, for the removal of repeated names
// and for counting the distinct names that a run finds.
//
// The bytes of every distinct name are kept once, each after its length (and
// a mark: taken or not), in blocks of 2 MiB, large pages where the system
// gives them (native::AllocateLarge); open-addressing tables
// (tsl::robin_set) hold a 5-byte reference to each. A name costs no
// allocation of its own, and the set holds the names' bytes plus about 1
// byte of length and 8 / load-factor bytes of table per distinct name.
//
// The references are spread over kShards tables by bits of the names' hash,
// in shares that grow by equal steps over one doubling (the largest takes
// twice the smallest's share). Each table doubles when its load reaches 0.95,
// but at a different count of names from the others, so that at any count
// their loads lie evenly between 0.475 and 0.95: about 12 bytes of table a
// name, never the 17 of one table that has just doubled. One table grows at
// a time, so that its old and new buckets together add at most a few bytes
// a name, and only for a moment. The names of a set may take up to 64 GiB.
#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <tsl/robin_set.h>

#include "platform/native_file.h"

// Thrown by a NameSet when the memory for one more name cannot be had: how
// many names it held, and the bytes they took.
class NamesOutOfMemory : public std::bad_alloc {
 public:
  NamesOutOfMemory(std::size_t names, std::size_t bytes) : names(names), bytes(bytes) {}
  const char* what() const noexcept override { return "out of memory for the names held"; }
  std::size_t names, bytes;
};

class NameSet {
 public:
  // The longest name the set takes; longer ones throw std::length_error.
  static constexpr std::size_t kMaxNameBytes = 65535;

  NameSet();
  NameSet(const NameSet&) = delete;  // the table's functions point into the set
  NameSet& operator=(const NameSet&) = delete;

  // Adds the name unless the set holds it; true when it was new. Throws
  // NamesOutOfMemory when there is no memory for it.
  bool Insert(std::string_view name) { return Insert(name, HashOf(name)); }
  // Adds each name in turn, as Insert does; returns how many were new. Faster
  // than one Insert after another: the table's buckets for the next names are
  // fetched into the cache while a name is looked up.
  std::size_t InsertAll(std::span<const std::string_view> names);
  bool Contains(std::string_view name) const { return Find(name, HashOf(name)); }
  // Makes room in the tables for `names` names at once, so that they do not
  // grow (and move every name they hold) while that many are added.
  void Reserve(std::size_t names);
  // Marks the name taken: true when the set holds it and it was not taken
  // yet. A taken name stays in the set (Contains finds it).
  bool Take(std::string_view name) { return Take(name, HashOf(name)); }
  // Takes each name in turn, as Take does, calling onEach(name, taken) in
  // their order; faster than one Take after another, as InsertAll is.
  template <class OnEach>
  void TakeAll(std::span<const std::string_view> names, OnEach&& onEach) {
    Prefetched(names, [&](std::string_view name, std::size_t hash) { onEach(name, Take(name, hash)); });
  }
  // Calls visit(name) for every name added, in the order they were first
  // added.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    Walk([&](std::string_view name, bool) { visit(name); });
  }
  // The same for the names not taken. Reads only the names' bytes: no name
  // is looked up in the tables.
  template <class Visit>
  void ForEachNotTaken(Visit&& visit) const {
    Walk([&](std::string_view name, bool taken) {
      if (!taken) visit(name);
    });
  }
  std::size_t Size() const;
  // The bytes of the names held, their lengths not counted.
  std::size_t NameBytes() const { return nameBytes_; }
  // Bytes held: the blocks of names and the tables' buckets.
  std::size_t MemoryBytes() const;
  // The most bytes held at any moment, also while a table grew and held its
  // old buckets and its new ones.
  std::size_t PeakMemoryBytes() const { return peakBytes_; }

  static constexpr unsigned kShards = 16;

 private:
  // Where a name lies, in 5 bytes, little end first: its offset over all the
  // blocks (36 bits), and 4 bits of its hash, which spare most comparisons of
  // names that are not the one looked up. Byte-aligned, so that a bucket of
  // the table takes 8 bytes.
  struct Ref {
    unsigned char b[5];
  };
  struct Hash {
    using is_transparent = void;
    const NameSet* set;
    std::size_t operator()(std::string_view name) const { return HashOf(name); }
    std::size_t operator()(const Ref& r) const;
  };
  // A name looked up by its bytes is compared only while Lookup() is set.
  struct Equal {
    using is_transparent = void;
    const NameSet* set;
    bool operator()(const Ref& a, const Ref& b) const {
      return TagOf(a) == TagOf(b) && set->Bytes(a) == set->Bytes(b);
    }
    bool operator()(const Ref& a, std::string_view b) const {
      return TagOf(a) == set->lookupTag_ && set->Bytes(a) == b;
    }
    bool operator()(std::string_view a, const Ref& b) const { return (*this)(b, a); }
  };
  // The standard allocator, remembering the latest allocation of its table:
  // a table allocates nothing but its array of buckets, so that is where
  // they lie. It counts the bytes of buckets allocated, for the peak.
  template <class T>
  struct BucketAllocator {
    using value_type = T;
    NameSet* set;
    unsigned shard;
    BucketAllocator(NameSet* s, unsigned k) : set(s), shard(k) {}
    template <class U>
    BucketAllocator(const BucketAllocator<U>& o) : set(o.set), shard(o.shard) {}
    T* allocate(std::size_t n) {
      if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
      T* p = static_cast<T*>(native::AllocateLarge(n * sizeof(T)));
      if (!p && n != 0) throw std::bad_alloc();
      set->buckets_[shard] = p;
      set->bucketBytes_ += n * sizeof(T);
      set->NotePeak();
      return p;
    }
    void deallocate(T* p, std::size_t n) {
      set->bucketBytes_ -= n * sizeof(T);
      native::FreeLarge(p);
    }
    friend bool operator==(const BucketAllocator& a, const BucketAllocator& b) {
      return a.set == b.set && a.shard == b.shard;
    }
  };
  // The hash is not stored: it would make a bucket 12 bytes instead of 8.
  using Table = tsl::robin_set<Ref, Hash, Equal, BucketAllocator<Ref>, false>;

  static constexpr std::size_t kBucketBytes = 8;

  static std::size_t HashOf(std::string_view name);
  static unsigned TagOf(std::size_t hash) { return static_cast<unsigned>(hash >> 60); }
  static unsigned ShardOf(std::size_t hash);
  void NotePeak() {
    const std::size_t now = blocks_.size() * kBlockBytes + bucketBytes_;
    if (now > peakBytes_) peakBytes_ = now;
  }
  static constexpr std::size_t kBlockBytes = native::kLargePageBytes;  // a block of names
  static unsigned TagOf(const Ref& r) { return r.b[4] >> 4; }
  static std::uint64_t OffsetOf(const Ref& r);
  bool Insert(std::string_view name, std::size_t hash);
  bool Take(std::string_view name, std::size_t hash);
  // Calls op(name, hash) for each name in turn, each name's hash computed
  // and its bucket fetched kAhead names before, and the names in and after
  // that bucket half way.
  template <class Op>
  void Prefetched(std::span<const std::string_view> names, Op&& op) {
    constexpr std::size_t kAhead = 16, kHalf = kAhead / 2;
    std::size_t hashes[kAhead];
    for (std::size_t i = 0; i < names.size() + kAhead; ++i) {
      // names[i - kAhead] leaves the slot that names[i] takes.
      if (i >= kAhead) op(names[i - kAhead], hashes[i % kAhead]);
      if (i >= kHalf && i - kHalf < names.size()) PrefetchCandidates(hashes[(i - kHalf) % kAhead]);
      if (i < names.size()) {
        hashes[i % kAhead] = HashOf(names[i]);
        if (const unsigned char* b = BucketFor(hashes[i % kAhead])) __builtin_prefetch(b);
      }
    }
  }
  // Calls visit(name, taken) for every name in the blocks, in order.
  template <class Visit>
  void Walk(Visit&& visit) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const char* p = blocks_[b].get();
      const char* const end = p + (b + 1 == blocks_.size() ? used_ : blockUsed_[b]);
      while (p < end) {
        const auto* at = reinterpret_cast<const unsigned char*>(p);
        const std::string_view name = NameAt(at);
        visit(name, (*at & kTakenBit) != 0);
        p = name.data() + name.size();
      }
    }
  }
  void Add(std::string_view name, std::size_t hash);  // a name not held yet
  bool Find(std::string_view name, std::size_t hash) const;
  const unsigned char* BucketFor(std::size_t hash) const;
  void PrefetchCandidates(std::size_t hash) const;
  std::string_view Bytes(const Ref& r) const;
  // A name's bytes follow its length: 6 bits in the first byte, 7 in each
  // byte after it; the first byte's top bit says that more follow, and the
  // bit below it that the name is taken.
  static constexpr unsigned char kTakenBit = 0x40;
  static std::string_view NameAt(const unsigned char* p);

  struct FreeBlock {
    void operator()(char* block) const { native::FreeLarge(block); }
  };
  std::vector<std::unique_ptr<char[], FreeBlock>> blocks_;
  std::size_t used_ = 0;  // bytes in use in the last block
  std::size_t nameBytes_ = 0;
  std::vector<std::uint32_t> blockUsed_;  // and in each block before it
  // The tag of the name being looked up; the name being added and its hash,
  // which the table asks for again.
  mutable unsigned lookupTag_ = 0;
  Ref adding_{};
  std::size_t addingHash_ = 0;
  bool isAdding_ = false;
  const void* buckets_[kShards] = {};
  std::size_t bucketBytes_ = 0;  // allocated, old arrays of a growing table included
  std::size_t peakBytes_ = 0;
  std::size_t valueOffset_ = 0;  // where a bucket holds its reference; 0 until known
  std::vector<Table> tables_;
};

// Collects the distinct names that a run finds, in the order first found,
// for the summary's count, the history's record and the removal of repeated
// names: one set for them all. Add() copies the name into a batch; a full
// batch goes into the NameSet at once, on the caller's thread, its names
// looked up with their memory fetched ahead (NameSet::InsertAll).
//
// With `ownThread`, full batches go to a thread of their own instead, which
// puts them in the set while the caller goes on; at most a few batches wait
// at a time, and when the thread falls behind, Add() waits for it. On a
// machine whose other core is busy (with the system writing the run's
// outputs, or other programs) the two threads slow each other down more than
// the second saves, so runs collect on their own thread.
class DistinctNameCounter {
 public:
  explicit DistinctNameCounter(bool ownThread = false);
  // Without Finish(): the thread stops at the batch it is on.
  ~DistinctNameCounter();
  DistinctNameCounter(const DistinctNameCounter&) = delete;
  DistinctNameCounter& operator=(const DistinctNameCounter&) = delete;

  // Names longer than NameSet::kMaxNameBytes throw std::length_error; on
  // the caller's thread, so does what NameSet::Insert throws.
  void Add(std::string_view name) {
    if (name.size() > NameSet::kMaxNameBytes) throw std::length_error("DistinctNameCounter: name too long");
    if (name.size() > longest_) longest_ = name.size();
    // A batch's bytes never move, and hold a full batch and one more name of
    // the longest kind.
    char* at = batch_.bytes.get() + batch_.used;
    if (!name.empty()) std::memcpy(at, name.data(), name.size());
    batch_.used += name.size();
    batch_.names.emplace_back(at, name.size());
    if (batch_.used >= batchBytes_ || batch_.names.size() == batchNames_) Hand();
  }
  // Waits for every name added to be in the set; the number of distinct
  // ones. Rethrows what the set threw (std::length_error past its 64 GiB).
  std::size_t Finish();
  // The distinct names, in the order first added: after Finish() only.
  const NameSet& Names() const { return set_; }
  // The length of the longest name added.
  std::size_t Longest() const { return longest_; }

 private:
  // Batches for the thread: large, so that it seldom waits on the lock.
  static constexpr std::size_t kBatchBytes = 256 * 1024;
  static constexpr std::size_t kBatchNames = 8192;
  // A batch put in the set at once stays in the processor's caches.
  static constexpr std::size_t kOwnBatchBytes = 16 * 1024;
  static constexpr std::size_t kOwnBatchNames = 512;
  static constexpr std::size_t kWaitingBatches = 4;

  struct Batch {
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::vector<std::string_view> names;  // in `bytes`
  };
  Batch FreshBatch();
  void Hand();
  void Count();

  std::size_t batchBytes_, batchNames_;
  std::size_t longest_ = 0;
  Batch batch_;  // being filled by the caller
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> full_;   // handed to the thread, oldest first
  std::vector<Batch> spare_;  // counted, to be filled again
  bool ending_ = false;       // no more batches come
  bool abandoned_ = false;    // the count is not wanted
  std::exception_ptr failure_;
  NameSet set_;
  std::thread thread_;  // none when the caller's thread fills the set
};
