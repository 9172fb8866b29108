// The history as brindlemark-batch reads it under hostile and concurrent use:
// record numbers past 999999, sources holding line ends, names listed twice,
// CR LF records, records that are not regular files or are damaged, the
// data directory's lock, names on a terminal; numbered listings, --against
// and the closing summary line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "cli/command_line.h"
#include "cli/terminal_name.h"
#include "platform/paths.h"
#include "report/run_history.h"
#include "store/folder_lock.h"
#include "support/cli_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class HistoryCli : public CliFolders {
 protected:
  using Result = CliResult;
  // The command on these settings; `terminal`: both its streams are terminals.
  Result Run(std::vector<std::string> args, bool terminal = false) {
    args.insert(args.begin(), {"--settings", settings});
    return RunCli(std::move(args), terminal, terminal);
  }

  // Writes a record of the data file (or `sources`) with these names.
  std::string Record(std::uint64_t number, const std::vector<std::string>& names, std::vector<std::string> sources = {},
                     std::optional<bool> secure = false) {
    RunRecord r;
    r.time = "2026-12-1" + std::to_string(number % 10) + " 10:00:00";
    r.names = r.addresses = names.size();
    r.sources = sources.empty() ? std::vector{data + "/indata.txt"} : sources;
    r.secure = secure;
    std::string bytes = RecordHeader(r);
    for (const std::string& n : names) bytes += n + "\n";
    char name[64];
    std::snprintf(name, sizeof name, "%06llu-20261215-1000%02d.txt", static_cast<unsigned long long>(number),
                  static_cast<int>(number % 60));
    fs::create_directories(history);
    WriteFile(history + "/" + name, bytes);
    return history + "/" + name;
  }

  std::string history = data + "/history";
};

TEST(RecordNames, NumbersOfSixDigitsAndMore) {
  // clang-format off
  const struct {
    const char* name;
    std::optional<std::uint64_t> number;
  } cases[] = {
      {"000001-20261215-203105.txt", 1},
      {"999999-20261215-203105.txt", 999999},
      {"1000000-20261215-203105.txt", 1000000},
      {"9999999999999999999-20261215-203105.txt", 9999999999999999999ULL},
      {"00001-20261215-203105.txt", std::nullopt},
      {"10000000000000000000-20261215-203105.txt", std::nullopt},
      {"00000a-20261215-203105.txt", std::nullopt},
      {"000001-20261215-203105.txt.part", std::nullopt},
      {"000001-2026121-2031055.txt", std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(RecordNumber(c.name), c.number) << c.name;
}

// A record numbered 999999 is followed by 1000000, not by 000000, which
// sorted as the oldest and was removed at once.
TEST_F(HistoryCli, NumbersNeverWrap) {
  Record(999999, {"a.ru"});
  WriteFile(settings + "/brindlemark.conf", "history_runs = 2\n");
  WriteFile(data + "/indata.txt", "http://b.ru\n");
  ASSERT_EQ(Run({"-q", "count"}).code, 0);
  WriteFile(data + "/indata.txt", "http://c.ru\n");
  ASSERT_EQ(Run({"-q", "count"}).code, 0);
  std::vector<std::string> names;
  for (const std::string& p : ListRecords(history)) names.push_back(FileNameOf(p).substr(0, 8));
  EXPECT_EQ(names, (std::vector<std::string>{"1000001-", "1000000-"}));
  const Result listed = Run({"history"});
  EXPECT_EQ(listed.out.substr(0, 8), "1000001\t");
  EXPECT_EQ(Run({"-q", "changes"}).out, "+c.ru\n-b.ru\n");
}

// Sources hold any bytes but NUL: they read back exactly, and none of their
// bytes ends a line of the header. Old records keep their sources as they are.
TEST(RunRecordSources, AnyByteReadsBackExactly) {
  const std::vector<std::string> sources = {"nl\nnames: 1\n\nwww.fake.ru\nx.html",
                                            "/a\rb",
                                            "/100%.htm",
                                            "/esc\x1b[2J",
                                            "/tab\tx",
                                            "/del\x7f",
                                            "/%41",
                                            "C:\\Users\\ann\\page.htm",
                                            "/\xD0\xB8\xD0\xBC\xD1\x8F.htm"};
  RunRecord r;
  r.time = "2026-12-15 20:31:05";
  r.names = 1;
  r.sources = sources;
  const std::string header = RecordHeader(r);
  // Only the header's own line ends.
  EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 7 + static_cast<long>(sources.size()));
  for (char c : header) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  RunRecord back;
  std::size_t at = 0;
  ASSERT_FALSE(ParseRecordHeader(header + "a.ru\n", back, at));
  EXPECT_EQ(back.sources, sources);
  EXPECT_EQ(back.names, 1u);

  const std::string old = "Brindlemark run\ntime: t\nlayout: data\naddresses: 1\nnames: 1\nsource: /a%41b\n\n";
  ASSERT_FALSE(ParseRecordHeader(old, back, at));
  EXPECT_EQ(back.sources, std::vector<std::string>{"/a%41b"});
  for (const char* bad : {"/a%4", "/a%", "/a%G1"}) {
    EXPECT_TRUE(ParseRecordHeader(
        std::string("Brindlemark run\nformat: 2\ntime: t\nlayout: data\naddresses: 1\nnames: 1\nsource: ") + bad +
            "\n\n",
        back, at))
        << bad;
  }
}

// A record that lists a name twice: the name counts once, never as new when
// the other run held it.
TEST_F(HistoryCli, NameListedTwice) {
  // clang-format off
  const struct {
    std::vector<std::string> previous, latest;
    const char* out;
    const char* summary;
  } cases[] = {
      {{"a.ru", "b.ru"}, {"a.ru", "a.ru", "b.ru"}, "", "0 new, 0 gone, 2 unchanged"},
      {{"a.ru"}, {"a.ru", "c.ru", "c.ru"}, "+c.ru\n", "1 new, 0 gone, 1 unchanged"},
      {{"a.ru", "a.ru"}, {"b.ru"}, "+b.ru\n-a.ru\n", "1 new, 1 gone, 0 unchanged"},
  };
  // clang-format on
  for (const auto& c : cases) {
    fs::remove_all(history);
    Record(1, c.previous);
    Record(2, c.latest);
    const Result r = Run({"changes"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, std::string(c.summary) + " since 2026-12-11 10:00:00\n");
  }
}

// A record written with CR LF line ends reads as the same record with LF.
TEST_F(HistoryCli, CrLfRecordsRead) {
  Record(1, {"a.ru", "b.ru"});
  const std::string latest = Record(2, {"b.ru", "c.ru"});
  std::string crLf;
  for (char c : ReadFile(latest)) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(latest, crLf);
  const Result r = Run({"-q", "changes"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "+c.ru\n-a.ru\n");
  EXPECT_EQ(Run({"history"}).out.substr(0, 2), "2\t");
}

// A pipe, a folder or a device under a record's name, or a damaged record:
// named on one line and left out; history and changes go on with the rest
// and exit 0, never waiting on the pipe.
TEST_F(HistoryCli, RecordsThatCannotBeReadAreLeftOut) {
  // clang-format off
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* problem;  // empty: history lists it (its header reads)
  } cases[] = {
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
      {"device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "not a regular file"},
      {"empty", [](const std::string& p) { WriteFile(p, ""); }, "the header has no end (no empty line)"},
      {"cut header", [](const std::string& p) { WriteFile(p, "Brindlemark run\ntime: 2026"); },
       "the header has no end (no empty line)"},
      {"cut names",
       [](const std::string& p) {
         WriteFile(p, "Brindlemark run\ntime: t\nlayout: data\naddresses: 2\nnames: 2\nsource: /x\n\na.ru\n");
       },
       ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    fs::remove_all(history);
    Record(1, {"a.ru", "b.ru"});
    Record(2, {"b.ru", "c.ru"});
    const std::string bad = history + "/000003-20261215-100003.txt";
    c.make(bad);
    const Result listed = Run({"history"});
    EXPECT_EQ(listed.code, 0) << c.what;
    if (*c.problem) {
      EXPECT_EQ(listed.err, "brindlemark-batch: " + bad + ": " + c.problem + " (left out)\n") << c.what;
      EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << c.what;
    }
    // The data file's latest run is 2 (run 3, when it reads, is of /x).
    const Result changed = Run({"changes"});
    EXPECT_EQ(changed.code, 0) << c.what << changed.err;
    EXPECT_EQ(changed.out, "+c.ru\n-a.ru\n") << c.what;
    if (*c.problem) {
      EXPECT_NE(changed.err.find(bad + ": " + c.problem + " (left out)\n"), std::string::npos) << c.what;
    }
  }
  // A damaged latest record of the data file: the pair before it.
  fs::remove_all(history);
  Record(1, {"a.ru"});
  Record(2, {"b.ru"});
  const std::string cut = Record(3, {"c.ru", "d.ru"});
  WriteFile(cut, ReadFile(cut).substr(0, ReadFile(cut).size() - 5));
  const Result r = Run({"changes"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "+b.ru\n-a.ru\n");
  EXPECT_NE(r.err.find(cut + ": "), std::string::npos);
}

// history and changes read while no run writes the data directory.
TEST_F(HistoryCli, ReadUnderTheDataDirectorysLock) {
  Record(1, {"a.ru"});
  Record(2, {"b.ru"});
  FolderLock lock;
  ASSERT_FALSE(lock.Take(data, false));
  for (const char* command : {"history", "changes"}) {
    const Result r = Run({command});
    EXPECT_EQ(r.code, 1) << command;
    EXPECT_NE(r.err.find("another run is writing the files of this data directory"), std::string::npos) << r.err;
  }
  lock.Release();
  EXPECT_EQ(Run({"-w", "history"}).code, 0);
}

// On a terminal the names that history and changes print are quoted.
TEST_F(HistoryCli, NamesOnATerminalAreQuoted) {
  const std::string source = dir / "page\x1b]2;x\a.htm";
  Record(1, {"a.ru"}, {source});
  Record(2,
         {"www.\x1b"
          "c.ru"},
         {source});
  EXPECT_EQ(Run({"history"}, true).out.find('\x1b'), std::string::npos);
  EXPECT_NE(Run({"history"}, true).out.find(TerminalName(source)), std::string::npos);
  EXPECT_NE(Run({"history"}).out.find(source), std::string::npos);  // a pipe: byte for byte
  const Result r = Run({"-q", "changes", source}, true);
  EXPECT_EQ(r.out, "+" +
                       TerminalName("www.\x1b"
                                    "c.ru") +
                       "\n-a.ru\n");
  const Result none = Run({"changes", dir / "x\x1b.htm"}, true);
  EXPECT_EQ(none.err, "brindlemark-batch: no run of " + TerminalName(dir / "x\x1b.htm") + " in the history\n");
}

// A plain file where the history folder goes: said as what it is.
TEST_F(HistoryCli, HistoryThatIsAPlainFile) {
  WriteFile(history, "x");
  const Result listed = Run({"history"});
  EXPECT_EQ(listed.code, 1);
  EXPECT_EQ(listed.err, "brindlemark-batch: " + history + ": Not a directory\n");
  WriteFile(data + "/indata.txt", "http://a.ru\n");
  const Result run = Run({"count"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find(history + ": Not a directory"), std::string::npos) << run.err;
}

// history numbers the records; changes --against N compares the latest run
// of the sources with record N, whatever its sources, and says which.
TEST_F(HistoryCli, AgainstAnyRecord) {
  Record(1, {"a.ru", "b.ru"});
  Record(2, {"b.ru", "c.ru"}, {dir / "other.htm"});
  Record(3, {"a.ru", "c.ru"});
  const Result listed = Run({"history"});
  ASSERT_EQ(listed.code, 0);
  EXPECT_EQ(listed.out, "3\t2026-12-13 10:00:00\t2\t2\t" + data + "/indata.txt\n" + "2\t2026-12-12 10:00:00\t2\t2\t" +
                            dir / "other.htm" + "\n" + "1\t2026-12-11 10:00:00\t2\t2\t" + data + "/indata.txt\n");
  // clang-format off
  const struct {
    std::vector<std::string> args;
    int code;
    const char* out;
    std::string err;
  } cases[] = {
      {{"changes"}, 0, "+c.ru\n-b.ru\n", "1 new, 1 gone, 1 unchanged since 2026-12-11 10:00:00\n"},
      {{"changes", "--against", "2"}, 0, "+a.ru\n-b.ru\n", "1 new, 1 gone, 1 unchanged since 2026-12-12 10:00:00\n"},
      {{"changes", "--against=1"}, 0, "+c.ru\n-b.ru\n", "1 new, 1 gone, 1 unchanged since 2026-12-11 10:00:00\n"},
      {{"changes", "--against", "3"}, 1, "",
       "brindlemark-batch: record 3 is the latest run of " + data + "/indata.txt itself: give an earlier one\n"},
      {{"changes", "--against", "9"}, 1, "",
       "brindlemark-batch: no record 9 in the history (see 'brindlemark-batch history')\n"},
      {{"changes", "--against", "2", dir / "other.htm"}, 1, "",
       "brindlemark-batch: record 2 is the latest run of " + dir / "other.htm" + " itself: give an earlier one\n"},
      {{"changes", "--against", "3", dir / "other.htm"}, 0, "+b.ru\n-a.ru\n",
       "1 new, 1 gone, 1 unchanged since 2026-12-13 10:00:00\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back() << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
  ASSERT_EQ(Run({"changes", "--against", "2"}).code, 0);
  EXPECT_NE(ReadFile(data + "/changes.html").find("Run 3 (2026-12-13 10:00:00) against run 2 (2026-12-12 10:00:00)"),
            std::string::npos);
  for (const char* bad : {"x", "0", "", "-1", "2x"}) {
    const Result r = Run({"changes", std::string("--against=") + bad});
    EXPECT_EQ(r.code, 2) << bad;
  }
  EXPECT_EQ(Run({"history", "--against", "1"}).code, 2);
  // Nothing changed: the line says so too.
  fs::remove_all(history);
  Record(1, {"a.ru"});
  Record(2, {"a.ru"});
  EXPECT_EQ(Run({"changes"}).err, "0 new, 0 gone, 1 unchanged since 2026-12-11 10:00:00\n");
  EXPECT_EQ(Run({"-q", "changes"}).err, "");
}

// Each record keeps the run's https setting and the https: links passed
// over; runs of different settings are compared with a word on it.
TEST_F(HistoryCli, HttpsSettingsAreKeptAndDifferencesSaid) {
  WriteFile(data + "/indata.txt", "http://a.ru https://s.ru https://t.ru\n");
  ASSERT_EQ(Run({"-q", "count"}).code, 0);
  ASSERT_EQ(Run({"-q", "--secure", "count"}).code, 0);
  const std::vector<std::string> records = ListRecords(history);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(ReadFile(records[1]).find("\nhttps: off\nhttps left out: 2\n"), std::string::npos);
  EXPECT_NE(ReadFile(records[0]).find("\nhttps: on\nhttps left out: 0\n"), std::string::npos);
  const Result r = Run({"changes"});
  EXPECT_EQ(r.out, "+s.ru\n+t.ru\n");
  EXPECT_EQ(
      r.err,
      "brindlemark-batch: the runs were made with different https settings: run 2 with https: links, run 1 "
      "without https: links\n2 new, 0 gone, 1 unchanged since " +
          [&] {
            RunRecord first;
            (void)ReadRecordHeader(records[1], first);
            return first.time;
          }() +
          "\n");
  EXPECT_NE(ReadFile(data + "/changes.html").find("different https settings"), std::string::npos);
  // The same setting, or a record that does not know its own: no word.
  fs::remove_all(history);
  Record(1, {"a.ru"}, {}, std::nullopt);
  Record(2, {"a.ru"}, {}, true);
  ASSERT_EQ(Run({"changes"}).code, 0);
  EXPECT_EQ(ReadFile(data + "/changes.html").find("different https settings"), std::string::npos);
}

}  // namespace
