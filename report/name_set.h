// A set of names (byte strings) kept flat, for the removal of repeated names
// and for counting the distinct names of a name list.
//
// The bytes of every distinct name are kept once, each after its length, in
// blocks of 1 MiB; an open-addressing table (tsl::robin_set) holds a 5-byte
// reference to each. A name costs no allocation of its own, and the set holds
// the names' bytes plus about 1 byte of length and 8 / load-factor bytes of
// table per distinct name (the table's load stays between 0.475 and 0.95).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tsl/robin_set.h>

#include "report/file_io.h"

class NameSet {
 public:
  // The longest name the set takes; longer ones throw std::length_error.
  static constexpr std::size_t kMaxNameBytes = 65535;

  NameSet();
  NameSet(const NameSet&) = delete;  // the table's functions point into the set
  NameSet& operator=(const NameSet&) = delete;

  // Adds the name unless the set holds it; true when it was new.
  bool Insert(std::string_view name);
  bool Contains(std::string_view name) const;
  std::size_t Size() const { return table_.size(); }
  // Bytes held: the blocks of names and the table's buckets.
  std::size_t MemoryBytes() const;

 private:
  // Where a name lies: its offset over all the blocks, 40 bits, little end
  // first. Byte-aligned, so that a bucket of the table takes 8 bytes.
  struct Ref {
    unsigned char b[5];
  };
  struct Hash {
    using is_transparent = void;
    const NameSet* set;
    std::size_t operator()(std::string_view name) const;
    std::size_t operator()(const Ref& r) const { return (*this)(set->Bytes(r)); }
  };
  struct Equal {
    using is_transparent = void;
    const NameSet* set;
    bool operator()(const Ref& a, const Ref& b) const { return set->Bytes(a) == set->Bytes(b); }
    bool operator()(const Ref& a, std::string_view b) const { return set->Bytes(a) == b; }
    bool operator()(std::string_view a, const Ref& b) const { return a == set->Bytes(b); }
  };
  // The hash is not stored: it would make a bucket 12 bytes instead of 8.
  using Table = tsl::robin_set<Ref, Hash, Equal, std::allocator<Ref>, false>;

  std::string_view Bytes(const Ref& r) const;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;  // bytes in use in the last block
  Table table_;
};

// Counts the distinct lines of the file (a name list: lines of at most
// kLineReadLimit bytes and their line end); the count goes to `count`.
std::optional<FileError> CountDistinctLines(const std::string& path, std::size_t& count);
