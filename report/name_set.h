// A set of names (byte strings) kept flat, for the removal of repeated names
// and for counting the distinct names that a run finds.
//
// The bytes of every distinct name are kept once, each after its length (and
// a mark: taken or not), in blocks of 2 MiB, large pages where the system
// gives them (native::AllocateLarge). Open-addressing tables (linear
// probing, Robin Hood order) hold an 8-byte slot for each: the name's offset
// in the blocks (36 bits) and 28 bits of its hash. The hash bits choose the
// name's first slot, so that a table grows without reading a name, and a
// name's bytes are compared only when all 28 match. A name costs no
// allocation of its own, and the set holds the names' bytes plus about 1
// byte of length and 8 / load-factor bytes of table per distinct name.
//
// The slots are spread over kShards tables by other bits of the names'
// hash, in shares that grow by equal steps over one doubling (the largest
// takes twice the smallest's share). Each table doubles when its load
// reaches 0.95, but at a different count of names from the others, so that
// at any count their loads lie evenly between 0.475 and 0.95: about 12 bytes
// of table a name, never the 17 of one table that has just doubled. One
// table grows at a time, so that its old and new slots together add at most
// a few bytes a name, and only for a moment. The names of a set may take up
// to 64 GiB.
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

  NameSet() = default;
  ~NameSet();
  NameSet(const NameSet&) = delete;
  NameSet& operator=(const NameSet&) = delete;

  // Adds the name unless the set holds it; true when it was new. Throws
  // NamesOutOfMemory when there is no memory for it.
  bool Insert(std::string_view name) { return Insert(name, HashOf(name)); }
  // Adds each name in turn, as Insert does; returns how many were new. Faster
  // than one Insert after another: the slots and the names that the next
  // look-ups read are fetched into the cache while a name is looked up.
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
  // Bytes held: the blocks of names and the tables' slots.
  std::size_t MemoryBytes() const;
  // The most bytes held at any moment, also while a table grew and held its
  // old slots and its new ones.
  std::size_t PeakMemoryBytes() const { return peakBytes_; }

  static constexpr unsigned kShards = 16;

 private:
  // A table of one shard: 2^bits slots (cells), each 0 (empty) or a name's offset
  // plus one (the low kOffsetBits) under the top 28 bits of its hash.
  struct Table {
    std::uint64_t* cells = nullptr;
    unsigned bits = 0;
    std::size_t size = 0;
    std::size_t limit = 0;  // the names it holds before it grows
  };
  static constexpr unsigned kOffsetBits = 36;
  static constexpr unsigned kTagBits = 64 - kOffsetBits;
  static constexpr std::size_t kSlotBytes = sizeof(std::uint64_t);
  static constexpr std::size_t kBlockBytes = native::kLargePageBytes;  // a block of names

  static std::size_t HashOf(std::string_view name);
  static unsigned ShardOf(std::size_t hash);
  // The slot that a name of this hash is looked for from.
  static std::size_t HomeOf(const Table& t, std::size_t hash) { return hash >> (64 - t.bits); }
  static std::size_t HomeOfSlot(const Table& t, std::uint64_t slot) { return slot >> (64 - t.bits); }
  static bool SameTag(std::uint64_t slot, std::size_t hash) { return (slot ^ hash) >> kOffsetBits == 0; }
  void NotePeak() {
    const std::size_t now = blocks_.size() * kBlockBytes + slotBytes_;
    if (now > peakBytes_) peakBytes_ = now;
  }
  bool Insert(std::string_view name, std::size_t hash);
  bool Take(std::string_view name, std::size_t hash);
  // Calls op(name, hash) for each name in turn, each name's hash computed
  // and its first slot fetched kAhead names before, and the name that its
  // look-up will compare half way.
  template <class Op>
  void Prefetched(std::span<const std::string_view> names, Op&& op) {
    constexpr std::size_t kAhead = 32, kHalf = kAhead / 2;
    std::size_t hashes[kAhead];
    for (std::size_t i = 0; i < names.size() + kAhead; ++i) {
      // names[i - kAhead] leaves the slot that names[i] takes.
      if (i >= kAhead) op(names[i - kAhead], hashes[i % kAhead]);
      if (i >= kHalf && i - kHalf < names.size()) PrefetchCandidate(hashes[(i - kHalf) % kAhead]);
      if (i < names.size()) {
        const std::size_t hash = hashes[i % kAhead] = HashOf(names[i]);
        const Table& t = tables_[ShardOf(hash)];
        if (t.cells) __builtin_prefetch(t.cells + HomeOf(t, hash));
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
  // The slot of the name in its table, or none.
  std::uint64_t* Find(std::string_view name, std::size_t hash) const;
  void Place(Table& t, std::uint64_t slot);
  void Grow(Table& t, unsigned bits);
  // Fetches the bytes of the name that a look-up of the hash will compare.
  void PrefetchCandidate(std::size_t hash) const;
  const char* At(std::uint64_t offset) const { return blocks_[offset / kBlockBytes].get() + offset % kBlockBytes; }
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
  std::size_t slotBytes_ = 0;             // allocated, old slots of a growing table included
  std::size_t peakBytes_ = 0;
  Table tables_[kShards];
};

// Names copied into a buffer of their own, to be put into a NameSet (or
// looked up in one) together, which overlaps their look-ups (InsertAll,
// TakeAll). The buffer's bytes never move: it holds a full batch and one
// more name of the longest kind (NameSet::kMaxNameBytes, the most it takes).
class NameBatch {
 public:
  // A batch put in a set at once stays in the processor's caches.
  static constexpr std::size_t kBytes = 16 * 1024;
  static constexpr std::size_t kNames = 512;

  explicit NameBatch(std::size_t bytes = kBytes, std::size_t names = kNames)
      : bytes_(std::make_unique_for_overwrite<char[]>(bytes + NameSet::kMaxNameBytes)),
        fullBytes_(bytes),
        fullNames_(names) {
    names_.reserve(names);
  }
  // Copies the name in; true when the batch is full, to be handed on and
  // cleared.
  bool Add(std::string_view name) {
    char* at = bytes_.get() + used_;
    if (!name.empty()) std::memcpy(at, name.data(), name.size());
    used_ += name.size();
    names_.emplace_back(at, name.size());
    return used_ >= fullBytes_ || names_.size() >= fullNames_;
  }
  std::span<const std::string_view> Names() const { return names_; }
  bool Empty() const { return names_.empty(); }
  void Clear() {
    used_ = 0;
    names_.clear();
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t used_ = 0;
  std::size_t fullBytes_, fullNames_;
  std::vector<std::string_view> names_;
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
    if (batch_.Add(name)) Hand();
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
  static constexpr std::size_t kWaitingBatches = 4;

  NameBatch FreshBatch() const;
  void Hand();
  void Count();

  bool ownThread_;
  std::size_t longest_ = 0;
  NameBatch batch_;  // being filled by the caller
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<NameBatch> full_;    // handed to the thread, oldest first
  std::vector<NameBatch> spare_;  // counted, to be filled again
  bool ending_ = false;           // no more batches come
  bool abandoned_ = false;        // the count is not wanted
  std::exception_ptr failure_;
  NameSet set_;
  std::thread thread_;  // none when the caller's thread fills the set
};
