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

#ifndef _WIN32
#include <sys/stat.h>
#endif

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/file_streams.h"
#include "platform/paths.h"
#include "platform/whole_files.h"
#include "report/batch_run.h"
#include "store/journal.h"
#include "store/set_replacement.h"
#include "store/staging_name.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "texts/interface_text.h"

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
  int OverwriteJournal(const std::string& path, std::string_view bytes) override {
    return Dead() ? EIO : ReplacementCalls::OverwriteJournal(path, bytes);
  }
  // The mount moment that the calls report; the system's when empty.
  std::string moment;
  int digests = 0;
  std::string Moment(const std::string& folder) override {
    return moment.empty() ? ReplacementCalls::Moment(folder) : moment;
  }
  std::optional<FileDigest> Digest(const std::string& path) override {
    ++digests;
    return ReplacementCalls::Digest(path);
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
    for (const auto& [name, bytes] : EveryFileOf(dir.Path())) std::filesystem::remove(dir / name);
    SetUp();
  }

  // Writes the new set through `calls` and commits it; with `begin`, as a
  // run under the folder's lock does (FileReplacement::Begin).
  std::optional<FileError> Run(ReplacementCalls& calls, bool begin = false) {
    FileReplacement replacement(calls);
    if (begin) {
      if (auto e = replacement.Begin(dir.Path())) return e;
    }
    for (const auto& [name, bytes] : fresh) {
      std::string temp;
      if (auto e = replacement.Add(dir / name, temp)) return e;
      EXPECT_FALSE(WriteWholeFile(temp, bytes));
    }
    return replacement.Commit();
  }

  // The folder holds exactly one of the two sets; gives which.
  std::string WholeSet() {
    const Files now = EveryFileOf(dir.Path());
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

// A set begun in its folder keeps its previous files and its journal after
// the commit. The next settling takes the new set when the mount moment is
// the one of the commit (without reading the files), or, after a power
// failure, when each new file reads back as written; a new file cut short
// puts the previous set back, and says so. The same wherever the process
// died: the pending journal of Begin, the journal written over it, each move.
TEST_F(SetReplacement, PreviousFilesWaitForTheNextSettling) {
  // Begin's journal (0), the set's journal (1), three moves aside, four
  // moves in; 9: nothing died.
  for (int dieAt = 1; dieAt <= 9; ++dieAt) {
    for (bool cut : {false, true}) {
      SCOPED_TRACE(testing::Message() << "died at change " << dieAt << (cut ? ", o.txt cut short" : ""));
      Reset();
      ScriptedCalls calls;
      calls.moment = "boot:1";
      if (dieAt < 9) calls.dieAt = dieAt;
      const auto error = Run(calls, true);
      EXPECT_EQ(error.has_value(), dieAt < 9);
      if (dieAt == 9) {
        EXPECT_TRUE(Exists(dir / std::string(kJournalName)));
        std::size_t waiting = 0;
        for (const auto& [name, bytes] : EveryFileOf(dir.Path())) waiting += name.ends_with(".old");
        EXPECT_EQ(waiting, 3u);
      }
      if (cut) {
        // A power failure empties the new o.txt, under its final or its staging name.
        for (const auto& [name, bytes] : EveryFileOf(dir.Path()))
          if (bytes == "new o.txt") WriteFile(dir / name, "");
      }
      ScriptedCalls after;
      after.moment = "boot:2";
      SettleNotice notice;
      EXPECT_FALSE(SettleReplacements(dir.Path(), after, IsDataDirectorySetName, &notice));
      const bool committed = dieAt >= 2;
      EXPECT_EQ(WholeSet(), committed && !cut ? "new" : "previous");
      EXPECT_EQ(notice.previousSetRestored, committed && cut);
      EXPECT_EQ(notice.journalSetAside, "");
    }
  }
  // Under the same moment nothing is read back.
  Reset();
  ScriptedCalls calls;
  calls.moment = "boot:1";
  ASSERT_FALSE(Run(calls, true));
  ScriptedCalls same;
  same.moment = "boot:1";
  EXPECT_FALSE(SettleReplacements(dir.Path(), same, IsDataDirectorySetName));
  EXPECT_EQ(WholeSet(), "new");
  EXPECT_EQ(same.digests, 0);
}

// A set in place under the same moment is handed over by the settling
// (SetInPlace) with its journal and its previous files as they are, and a
// leftover staging file removed; CompleteSet then leaves its begun journal
// alone. Wherever the completion dies, the next settling, after a power
// failure too, ends with the new set.
TEST_F(SetReplacement, ASetInPlaceIsCompletedBesideTheNextRun) {
  // The begun journal put over the set's (0), three previous files removed
  // (1-3); 4: nothing died.
  for (int dieAt = 0; dieAt <= 4; ++dieAt) {
    SCOPED_TRACE(testing::Message() << "died at change " << dieAt);
    Reset();
    ScriptedCalls calls;
    calls.moment = "boot:1";
    ASSERT_FALSE(Run(calls, true));
    WriteFile(StagingNameBeside(dir / "o.txt", Staging::New), "a run that died");
    const Files committed = EveryFileOf(dir.Path());
    SetInPlace inPlace;
    ASSERT_FALSE(SettleReplacements(dir.Path(), calls, IsDataDirectorySetName, nullptr, &inPlace));
    EXPECT_EQ(inPlace.entries.size(), 4u);
    EXPECT_EQ(EveryFileOf(dir.Path()).size(), committed.size() - 1);
    EXPECT_EQ(calls.digests, 0);

    ScriptedCalls completing;
    if (dieAt < 4) completing.dieAt = dieAt;
    EXPECT_EQ(CompleteSet(inPlace, completing).has_value(), dieAt == 0);
    const Files now = EveryFileOf(dir.Path());
    EXPECT_EQ(now.size(), fresh.size() + 1 + (dieAt == 4 ? 0 : 3 - std::max(dieAt - 1, 0)));
    if (dieAt > 0) EXPECT_EQ(now.at(std::string(kJournalName)), PendingJournal());

    ScriptedCalls after;
    after.moment = "boot:2";
    SettleNotice notice;
    EXPECT_FALSE(SettleReplacements(dir.Path(), after, IsDataDirectorySetName, &notice));
    EXPECT_EQ(WholeSet(), "new");
    EXPECT_FALSE(notice.previousSetRestored);
  }
}

// A journal of the program's form, with its hash, planted to name files
// other than the outputs and the history's records: set aside and said,
// nothing renamed.
TEST_F(SetReplacement, APlantedJournalMovesOnlyTheOutputs) {
  const auto journalOf = [](std::vector<std::string> fields) {
    std::string bytes("brindlemark journal 2\0set\0boot:9\0", 33);
    for (const std::string& f : fields) (bytes += f) += '\0';
    char sum[32];
    std::snprintf(sum, sizeof sum, "sum %016llx",
                  static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())));
    return (bytes += sum) += '\0';
  };
  WriteFile(dir / "indata.txt", "the user's source");
  std::filesystem::create_directory(dir / "history");
  WriteFile(dir / "history/000001-20261215-203105.txt", "a record");
  Files before = EveryFileOf(dir.Path());
  for (const std::vector<std::string>& entry :
       {std::vector<std::string>{"indata.txt", "", ".brindlemark-aaaaaa.old", "", ""},
        std::vector<std::string>{"history", "", ".brindlemark-aaaaaa.old", "", ""},
        std::vector<std::string>{"history/000001-20261215-203105.txt", "", "../.brindlemark-aaaaaa.old", "", ""},
        std::vector<std::string>{"o.txt", "", "history/.brindlemark-aaaaaa.old", "", ""}}) {
    SCOPED_TRACE(entry[0] + " -> " + entry[2]);
    WriteFile(dir / std::string(kJournalName), journalOf(entry));
    SettleNotice notice;
    EXPECT_FALSE(SettleReplacements(dir.Path(), SystemReplacementCalls(), IsDataDirectorySetName, &notice));
    EXPECT_EQ(notice.journalSetAside, JoinPath(dir.Path(), kJournalName));
    EXPECT_FALSE(notice.previousSetRestored);
    EXPECT_EQ(EveryFileOf(dir.Path()), before);
    EXPECT_EQ(ReadFile(dir / "history/000001-20261215-203105.txt"), "a record");
  }
  // The same form naming an output and a record is taken.
  WriteFile(dir / std::string(kJournalName),
            journalOf({"o.txt", "", ".brindlemark-aaaaaa.old", "", "", "history/000001-20261215-203105.txt", "",
                       "history/.brindlemark-bbbbbb.old", "", ""}));
  SettleNotice notice;
  EXPECT_FALSE(SettleReplacements(dir.Path(), SystemReplacementCalls(), IsDataDirectorySetName, &notice));
  EXPECT_EQ(notice.journalSetAside, "");
  EXPECT_FALSE(Exists(dir / "o.txt"));
  EXPECT_FALSE(Exists(dir / "history/000001-20261215-203105.txt"));
}

#ifndef _WIN32
// A pipe, a folder or a device under the journal's name is never opened
// (a pipe would make the run wait forever): the settling names it and says
// what is wrong.
TEST(SettleJournal, NotARegularFile) {
  for (const std::string kind : {"pipe", "folder", "device"}) {
    SCOPED_TRACE(kind);
    TempDir dir;
    const std::string journal = dir / std::string(kJournalName);
    if (kind == "pipe") {
      ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    }
    if (kind == "folder") std::filesystem::create_directory(journal);
    if (kind == "device") std::filesystem::create_symlink("/dev/null", journal);
    const auto e = SettleReplacements(dir.Path());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->path, journal);
    EXPECT_EQ(e->code, native::kNotRegularFile);
    EXPECT_EQ(PlainReasonText(e->code), "not a regular file");
  }
}
#endif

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
  EXPECT_EQ(EveryFileOf(dir.Path()), expected);

  // A journal that names a file outside the folder, or a staging name that
  // is not one, moves nothing.
  for (const std::string& fields :
       {std::string("../x\0.brindlemark-aaaaaa.part\0\0", 31), std::string("o.txt\0o.txt\0\0", 13)}) {
    WriteFile(dir / std::string(kJournalName), std::string("brindlemark journal 1\0", 22) + fields);
    EXPECT_FALSE(SettleReplacements(dir.Path()));
    EXPECT_EQ(EveryFileOf(dir.Path()), expected);
  }
}

// The staging names that are made are the ones recognised, of their kind,
// beside the file they stand for; nothing else is one.
TEST(StagingNames, WhatIsMadeIsRecognised) {
  // clang-format off
  const struct {
    const char* name;
    std::optional<Staging> kind;  // nullopt: not a staging name
  } cases[] = {
      {".brindlemark-Ab3xY9.part", Staging::New},
      {".brindlemark-000000.old", Staging::Previous},
      {".brindlemark-abc12.part", std::nullopt},
      {".brindlemark-abc1234.part", std::nullopt},
      {".brindlemark-abc-12.part", std::nullopt},
      {".brindlemark-abcdef.tmp", std::nullopt},
      {".brindlemark-abcdef.part.old", std::nullopt},
      {"x.brindlemark-abcdef.part", std::nullopt},
      {".brindlemark-journal", std::nullopt},
      {".brindlemark.lock", std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(IsStagingName(c.name), c.kind.has_value()) << c.name;
    for (Staging kind : {Staging::New, Staging::Previous})
      EXPECT_EQ(IsStagingName(c.name, kind), c.kind == kind) << c.name;
  }
  for (Staging kind : {Staging::New, Staging::Previous}) {
    const std::string beside = StagingNameBeside(JoinPath("folder", "o.txt"), kind);
    EXPECT_EQ(FolderOf(beside), "folder");
    EXPECT_TRUE(IsStagingName(FileNameOf(beside), kind)) << beside;
    EXPECT_TRUE(IsStagingName(StagingNameBeside("o.txt", kind), kind));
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
  for (const auto& [name, bytes] : EveryFileOf(dir.Path()))
    EXPECT_FALSE(name.starts_with(".brindlemark-")) << "left behind: " << name;
}

}  // namespace
