// The files of a run put in place as one set: whatever rename fails, and
// wherever the process dies, the folder ends with the whole previous set or
// the whole new one, and nothing of the program's own beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace {

using Files = std::map<std::string, std::string>;

// The system's calls, with failures put in: a rename refused when `refuse`
// says so, or, from the `dieAt`th change on (counting from 0), every change
// left undone, as if the process had been killed there.
class ScriptedCalls : public ReplacementCalls {
 public:
  std::function<bool(const std::string& from, const std::string& to)> refuse;
  std::optional<int> dieAt;
  int changes = 0;
  int renames = 0;

  int Rename(const std::string& from, const std::string& to) override {
    if (Dead()) return EIO;
    ++renames;
    if (refuse && refuse(from, to)) return EPERM;
    return ReplacementCalls::Rename(from, to);
  }
  int Remove(const std::string& path) override { return Dead() ? EIO : ReplacementCalls::Remove(path); }
  int PutJournal(const std::string& path, std::string_view bytes) override {
    return Dead() ? EIO : ReplacementCalls::PutJournal(path, bytes);
  }

 private:
  bool Dead() { return dieAt && changes++ >= *dieAt; }
};

// A folder with the previous files of three outputs; a run writes those
// three and a fourth that had none before.
class SetReplacement : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"outdata.txt", "o.txt", "out.html"}) {
      WriteFile(dir / name, std::string("previous ") + name);
      previous[name] = std::string("previous ") + name;
    }
    for (const char* name : {"outdata.txt", "o.txt", "out.html", "ou.txt"}) fresh[name] = std::string("new ") + name;
  }

  // The folder as SetUp leaves it.
  void Reset() {
    for (const auto& [name, bytes] : FilesOf(dir.Path())) std::filesystem::remove(dir / name);
    SetUp();
  }

  // Writes the new set through `calls` and commits it.
  std::optional<FileError> Run(ReplacementCalls& calls) {
    FileReplacement replacement(calls);
    for (const auto& [name, bytes] : fresh) {
      std::string temp;
      if (auto e = replacement.Add(dir / name, temp)) return e;
      EXPECT_FALSE(WriteWholeFile(temp, bytes));
    }
    return replacement.Commit();
  }

  // The folder holds exactly one of the two sets; gives which.
  std::string WholeSet() {
    const Files now = FilesOf(dir.Path());
    if (now == previous) return "previous";
    if (now == fresh) return "new";
    std::string listing;
    for (const auto& [name, bytes] : now) listing += name + "=" + bytes + "; ";
    ADD_FAILURE() << "a mixed set: " << listing;
    return "mixed";
  }

  TempDir dir;
  Files previous, fresh;
};

bool EndsWith(const std::string& s, std::string_view end) { return s.ends_with(end); }

TEST_F(SetReplacement, NothingGoesWrong) {
  ScriptedCalls calls;
  EXPECT_FALSE(Run(calls));
  EXPECT_EQ(WholeSet(), "new");
  // Three previous files moved aside, four new ones moved in.
  EXPECT_EQ(calls.renames, 7);
}

// Each rename of the commit refused in turn, once: the previous set comes
// back and the run names the file; with the move-back refused too, the new
// set is completed instead (and the run has put its files in place after all).
TEST_F(SetReplacement, EachRenameFailingInTurn) {
  for (int failing = 0; failing < 7; ++failing) {
    for (bool moveBackFails : {false, true}) {
      SCOPED_TRACE(testing::Message() << "rename " << failing << (moveBackFails ? ", move-back failing" : ""));
      Reset();
      ScriptedCalls calls;
      int seen = 0;
      bool failed = false;
      calls.refuse = [&](const std::string& from, const std::string&) {
        if (failed && moveBackFails && EndsWith(from, ".old")) return true;
        if (seen++ != failing) return false;
        failed = true;
        return true;
      };
      const auto error = Run(calls);
      if (moveBackFails && failing >= 1) {
        // Something had been moved aside: it could not come back.
        EXPECT_FALSE(error);
        EXPECT_EQ(WholeSet(), "new");
      } else {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->action, FileAction::Write);
        EXPECT_TRUE(fresh.contains(FileNameOf(error->path))) << error->path;
        EXPECT_EQ(WholeSet(), "previous");
      }
    }
  }
}

// A file that can be neither moved aside nor replaced (append-only, another
// user's file in a sticky folder, on Windows a file held open): nothing of
// the set is replaced, and the warning names that file.
TEST_F(SetReplacement, AFileThatCannotBeReplaced) {
  ScriptedCalls calls;
  const std::string held = dir / "o.txt";
  calls.refuse = [&](const std::string& from, const std::string& to) { return from == held || to == held; };
  const auto error = Run(calls);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path, held);
  EXPECT_EQ(WholeSet(), "previous");
}

// Neither set can be reached now: the journal stays, and the next run in
// the folder settles it before anything else.
TEST_F(SetReplacement, NeitherSetNowTheNextRunSettles) {
  // out.html cannot be put in place, nor its previous file back, once the
  // previous files are all moved aside.
  ScriptedCalls calls;
  int moves = 0;
  calls.refuse = [&](const std::string& from, const std::string& to) {
    ++moves;
    return moves > 3 && (EndsWith(to, "out.html") || EndsWith(from, "out.html"));
  };
  ASSERT_TRUE(Run(calls));
  EXPECT_TRUE(Exists(dir / std::string(kJournalName)));
  EXPECT_FALSE(SettleReplacements(dir.Path()));
  const std::string set = WholeSet();
  EXPECT_TRUE(set == "previous" || set == "new") << set;
}

// The process dies at each change of the commit in turn (the journal put in
// place, each rename, each removal): the next start finds the journal (or
// only staging files) and ends with one whole set.
TEST_F(SetReplacement, TheJournalFoundAtStartInEachState) {
  // The journal, three moves aside, four moves in, the journal removed,
  // three previous files removed: twelve changes.
  for (int dieAt = 0; dieAt <= 12; ++dieAt) {
    SCOPED_TRACE(testing::Message() << "died at change " << dieAt);
    Reset();
    ScriptedCalls calls;
    calls.dieAt = dieAt;
    Run(calls);
    // The states a start can find: before the journal, with it, after it.
    EXPECT_FALSE(SettleReplacements(dir.Path()));
    const std::string set = WholeSet();
    // Once the journal is in place, the interrupted set is completed.
    EXPECT_EQ(set, dieAt == 0 ? "previous" : "new");
  }
}

// What is not the program's is never touched; a damaged journal is removed
// without moving anything.
TEST_F(SetReplacement, OnlyTheProgramsOwnNames) {
  const Files users = {{"outdata.txt.part-abc123", "a user's"},
                       {".brindlemark-notes", "a user's"},
                       {".brindlemark-abc12.part", "a user's"},
                       {"x.brindlemark-abcdef.part", "a user's"}};
  for (const auto& [name, bytes] : users) WriteFile(dir / name, bytes);
  WriteFile(dir / ".brindlemark-Ab3xY9.part", "left by a run killed while writing");
  WriteFile(dir / std::string(kJournalName), "not a journal");
  EXPECT_FALSE(SettleReplacements(dir.Path()));
  Files expected = previous;
  expected.insert(users.begin(), users.end());
  EXPECT_EQ(FilesOf(dir.Path()), expected);

  // A journal that names a file outside the folder, or a staging name that
  // is not one, moves nothing.
  for (const std::string& fields : {std::string("../x\0.brindlemark-aaaaaa.part\0\0", 31),
                                    std::string("o.txt\0o.txt\0\0", 13)}) {
    WriteFile(dir / std::string(kJournalName), std::string("brindlemark journal 1\0", 22) + fields);
    EXPECT_FALSE(SettleReplacements(dir.Path()));
    EXPECT_EQ(FilesOf(dir.Path()), expected);
  }
}

// The window's start settles what a killed run left in its data directory.
class StartSettles : public AppTest {};

TEST_F(StartSettles, WhatAKilledRunLeft) {
  Files previous, fresh;
  for (const char* name : {"outdata.txt", "o.txt", "out.html"}) {
    WriteFile(dir / name, std::string("previous ") + name);
    fresh[name] = std::string("new ") + name;
  }
  {
    // Killed between the renames: the journal in place, some files moved.
    ScriptedCalls calls;
    calls.dieAt = 4;
    FileReplacement replacement(calls);
    for (const auto& [name, bytes] : fresh) {
      std::string temp;
      ASSERT_FALSE(replacement.Add(dir / name, temp));
      ASSERT_FALSE(WriteWholeFile(temp, bytes));
    }
    ASSERT_TRUE(replacement.Commit());
  }
  WriteFile(dir / ".brindlemark-Zz9Aa0.part", "left by a run killed while writing");
  ASSERT_TRUE(Exists(dir / std::string(kJournalName)));
  Start();
  for (const auto& [name, bytes] : fresh) EXPECT_EQ(ReadFile(dir / name), bytes) << name;
  for (const auto& [name, bytes] : FilesOf(dir.Path()))
    EXPECT_FALSE(name.starts_with(".brindlemark-")) << "left behind: " << name;
}

}  // namespace
