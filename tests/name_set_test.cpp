#include "report/name_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::string_literals;

TEST(NameSet, NamesAreTheirBytes) {
  struct Case {
    std::string name;
    bool isNew;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"a", true},
      {"a\n", true},
      {"A", true},
      {"a", false},
      {"a\0b"s, true},
      {"a\0c"s, true},
      {"a\0b"s, false},
      {"\xFF\x80\t", true},
      {"\xFF\x80\t", false},
      {"", false},
      {std::string(63, 'x'), true},
      {std::string(64, 'x'), true},  // one and two bytes of length
      {std::string(8191, 'x'), true},
      {std::string(8192, 'x'), true},  // two and three
      {std::string(NameSet::kMaxNameBytes, 'y'), true},
      {std::string(NameSet::kMaxNameBytes, 'y'), false},
  };
  NameSet set;
  std::size_t distinct = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(set.Contains(c.name), !c.isNew) << c.name.size() << " bytes: " << c.name.substr(0, 8);
    EXPECT_EQ(set.Insert(c.name), c.isNew) << c.name.size() << " bytes: " << c.name.substr(0, 8);
    EXPECT_TRUE(set.Contains(c.name));
    distinct += c.isNew;
  }
  EXPECT_EQ(set.Size(), distinct);
  EXPECT_FALSE(set.Contains("b"));
  EXPECT_THROW(set.Insert(std::string(NameSet::kMaxNameBytes + 1, 'z')), std::length_error);
  EXPECT_EQ(set.Size(), distinct);
}

// Taking names: each is taken once, stays in the set, and the names not
// taken are given in the order they were added, however long their lengths'
// encodings; names never added are not taken.
TEST(NameSet, TakenNamesAndTheRest) {
  const std::vector<std::string> added = {
      "a", "", std::string(63, 'x'), std::string(64, 'x'), "b", std::string(8192, 'y'), "a\0c"s, "c"};
  NameSet set;
  set.Reserve(added.size());
  for (const std::string& n : added) ASSERT_TRUE(set.Insert(n));
  const std::vector<std::string> take = {std::string(64, 'x'), "z", "b", "b", "", std::string(8192, 'y')};
  std::vector<std::string_view> views(take.begin(), take.end());
  std::vector<std::pair<std::string, bool>> seen;
  set.TakeAll(views, [&](std::string_view n, bool taken) { seen.emplace_back(n, taken); });
  const std::vector<std::pair<std::string, bool>> expected = {{take[0], true}, {"z", false}, {"b", true},
                                                              {"b", false},    {"", true},   {take[5], true}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(set.Take("a\0b"s));
  EXPECT_TRUE(set.Take("c"));
  for (const std::string& n : added) EXPECT_TRUE(set.Contains(n)) << n.size();
  std::vector<std::string> rest, all;
  set.ForEachNotTaken([&](std::string_view n) { rest.emplace_back(n); });
  set.ForEach([&](std::string_view n) { all.emplace_back(n); });
  EXPECT_EQ(rest, (std::vector<std::string>{"a", std::string(63, 'x'), "a\0c"s}));
  EXPECT_EQ(all, added);
}

// Enough names to fill several blocks and grow the table many times, added
// one by one and in batches, repeats among them; every name is found again,
// and the set holds about the names' bytes and 16 more bytes each.
TEST(NameSet, ManyNames) {
  const std::size_t count = 470000;  // just below a growth of the table
  const auto name = [](std::size_t i) {
    return "www.site" + std::to_string(i * 7919 % 1000003) + std::string(i % 40, '-') + ".example\n";
  };
  std::vector<std::string> names;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back(name(i));
    bytes += names.back().size();
  }
  NameSet set;
  for (std::size_t i = 0; i < count / 2; ++i) ASSERT_TRUE(set.Insert(names[i])) << names[i];
  // The second half in batches, each also holding names of the first half
  // and one name twice.
  for (std::size_t from = count / 2; from < count; from += 1000) {
    std::vector<std::string_view> batch;
    for (std::size_t i = from; i < std::min(from + 1000, count); ++i) batch.push_back(names[i]);
    const std::size_t fresh = batch.size();
    batch.push_back(names[from]);
    for (std::size_t i = 0; i < 50; ++i) batch.push_back(names[(from * 31 + i * 977) % (count / 2)]);
    ASSERT_EQ(set.InsertAll(batch), fresh) << from;
  }
  for (std::size_t i = 0; i < count; ++i) ASSERT_FALSE(set.Insert(names[i])) << names[i];
  for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(set.Contains(names[i])) << names[i];
  EXPECT_EQ(set.Size(), count);
  EXPECT_FALSE(set.Contains("www.site1.example"));
  EXPECT_LE(set.MemoryBytes(), bytes + 16 * count);
}

// The most the set ever holds, counted from its own allocations (the old and
// the new buckets of a table that grows included), stays within the names'
// bytes and 16 bytes a name at every count from 1.5M names to 4M: past the
// 2 MiB blocks' rounding, and over every table's growth.
TEST(NameSet, PeakWithin16BytesAName) {
  constexpr std::size_t kFrom = 1500000, kTo = 4000000;
  NameSet set;
  std::size_t bytes = 0;
  std::string name;
  for (std::size_t i = 0; i < kTo; ++i) {
    name = "www.site" + std::to_string(i * 2654435761u % 4294967291u) + ".example.ru\n";
    ASSERT_TRUE(set.Insert(name));
    bytes += name.size();
    if (i + 1 >= kFrom) {
      ASSERT_LE(set.PeakMemoryBytes(), bytes + 16 * (i + 1)) << i + 1 << " names";
    }
  }
  EXPECT_GE(set.PeakMemoryBytes(), set.MemoryBytes());
}

// The counter on its thread gives what a set of the names would: over one
// batch and over many (full by bytes and by names), with the empty name,
// names that differ only in a NUL or a line end, and names of the longest
// kind, one after another so that they fill batches at once.
TEST(DistinctNameCounter, CountsAsASetWould) {
  const auto lists = [] {
    std::vector<std::vector<std::string>> all;
    all.push_back({});
    all.push_back({""});
    all.push_back({"a", "a\n", "a\0"s, "a", "", "A", "\xFF"});
    std::vector<std::string> many;
    for (std::size_t i = 0; i < 200000; ++i) many.push_back("host-" + std::to_string(i * 7919 % 30011) + ".example");
    all.push_back(many);
    std::vector<std::string> longest;
    for (std::size_t i = 0; i < 40; ++i)
      longest.push_back(std::string(NameSet::kMaxNameBytes, static_cast<char>('a' + i % 7)));
    all.push_back(longest);
    return all;
  }();
  for (const auto& names : lists) {
    DistinctNameCounter counter;
    for (const std::string& name : names) counter.Add(name);
    EXPECT_EQ(counter.Finish(), std::set<std::string>(names.begin(), names.end()).size()) << names.size() << " names";
  }
}

// A counter given up on (a run that fails or is cancelled) stops without a
// count, however many batches wait; a name too long is refused.
TEST(DistinctNameCounter, GivenUp) {
  for (std::size_t names : {0, 1, 100000}) {
    DistinctNameCounter counter;
    for (std::size_t i = 0; i < names; ++i) counter.Add("host-" + std::to_string(i));
  }
  DistinctNameCounter counter;
  EXPECT_THROW(counter.Add(std::string(NameSet::kMaxNameBytes + 1, 'z')), std::length_error);
  counter.Add("a");
  EXPECT_EQ(counter.Finish(), 1u);
}
