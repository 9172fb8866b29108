// A set of names (byte strings) kept flat, for the removal of repeated names
// and for counting the distinct names of a name list.
//
// The bytes of every distinct name are kept once, each after its length, in
// blocks of 1 MiB; an open-addressing table (tsl::robin_set) holds a 5-byte
// reference to each. A name costs no allocation of its own, and the set holds
// the names' bytes plus about 1 byte of length and 8 / load-factor bytes of
// table per distinct name (the table's load stays between 0.475 and 0.95).
// The names of a set may take up to 64 GiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tsl/robin_set.h>

#include "platform/file_io.h"

class NameSet {
 public:
  // The longest name the set takes; longer ones throw std::length_error.
  static constexpr std::size_t kMaxNameBytes = 65535;

  NameSet();
  NameSet(const NameSet&) = delete;  // the table's functions point into the set
  NameSet& operator=(const NameSet&) = delete;

  // Adds the name unless the set holds it; true when it was new.
  bool Insert(std::string_view name) { return Insert(name, HashOf(name)); }
  // Adds each name in turn, as Insert does; returns how many were new. Faster
  // than one Insert after another: the table's buckets for the next names are
  // fetched into the cache while a name is looked up.
  std::size_t InsertAll(std::span<const std::string_view> names);
  bool Contains(std::string_view name) const { return Find(name, HashOf(name)); }
  std::size_t Size() const { return table_.size(); }
  // Bytes held: the blocks of names and the table's buckets.
  std::size_t MemoryBytes() const;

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
  // The standard allocator, remembering the latest allocation: the table
  // allocates nothing but its array of buckets, so that is where they lie.
  template <class T>
  struct BucketAllocator {
    using value_type = T;
    const void** buckets;
    explicit BucketAllocator(const void** where) : buckets(where) {}
    template <class U>
    BucketAllocator(const BucketAllocator<U>& o) : buckets(o.buckets) {}
    T* allocate(std::size_t n) {
      T* p = std::allocator<T>{}.allocate(n);
      *buckets = p;
      return p;
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>{}.deallocate(p, n); }
    friend bool operator==(const BucketAllocator& a, const BucketAllocator& b) { return a.buckets == b.buckets; }
  };
  // The hash is not stored: it would make a bucket 12 bytes instead of 8.
  using Table = tsl::robin_set<Ref, Hash, Equal, BucketAllocator<Ref>, false>;

  static constexpr std::size_t kBucketBytes = 8;

  static std::size_t HashOf(std::string_view name);
  static unsigned TagOf(std::size_t hash) { return static_cast<unsigned>(hash >> 60); }
  static unsigned TagOf(const Ref& r) { return r.b[4] >> 4; }
  static std::uint64_t OffsetOf(const Ref& r);
  bool Insert(std::string_view name, std::size_t hash);
  bool Find(std::string_view name, std::size_t hash) const;
  const unsigned char* BucketFor(std::size_t hash) const;
  void PrefetchCandidates(std::size_t hash) const;
  std::string_view Bytes(const Ref& r) const;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;  // bytes in use in the last block
  // The tag of the name being looked up; the name being added and its hash,
  // which the table asks for again.
  mutable unsigned lookupTag_ = 0;
  Ref adding_{};
  std::size_t addingHash_ = 0;
  bool isAdding_ = false;
  const void* buckets_ = nullptr;
  std::size_t valueOffset_ = 0;  // where a bucket holds its reference; 0 until known
  Table table_;
};

// Counts the distinct lines of the file (a name list: lines of at most
// kLineReadLimit bytes and their line end); the count goes to `count`.
std::optional<FileError> CountDistinctLines(const std::string& path, std::size_t& count);
