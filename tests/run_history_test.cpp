// The history of runs and "Changes since the previous report", through the
// main window on the scripted platform; the history's record format.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "report/changes_report.h"
#include "report/run_history.h"
#include "support/app_fixture.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "texts/interface_text.h"

namespace {

namespace fs = std::filesystem;

class History : public FormTest {
 protected:
  // "Count TIC" on the data file, or on a chosen file, holding `text`.
  void Count(const std::string& text, bool chosen = false) {
    if (chosen) {
      WriteFile(In("chosen.htm"), text);
      platform.Confirm(In("chosen.htm"));
      form->Click("N10");
    } else {
      WriteFile(In("indata.txt"), text);
      form->Click("N8");
    }
  }
  // The records of the history, oldest first: each one's names.
  std::vector<std::string> Records() const {
    std::vector<std::string> paths = ListRecords(In("history"));
    std::reverse(paths.begin(), paths.end());
    std::vector<std::string> names;
    for (const std::string& p : paths) {
      const std::string bytes = ReadFile(p);
      names.push_back(bytes.substr(bytes.find("\n\n") + 2));
    }
    return names;
  }
};

// The time of the record numbered 2.
std::string RunRecordTime(const std::string& folder) {
  for (const std::string& p : ListRecords(folder)) {
    RunRecord r;
    if (!ReadRecordHeader(p, r) && r.number == 2) return r.time;
  }
  return {};
}

ScriptedPlatform::Launch Shell(const Form* owner, std::string target) { return {true, owner, "", target}; }

// The rows of a report: what stands between its header's table and its trailer.
std::string RowsOf(const std::string& report) {
  const std::string start = "<table border=\"2\" width=\"500\"> ";
  const std::size_t from = report.find(start) + start.size();
  return report.substr(from, report.find("</table>", from) - from);
}

// Two runs of one source, and what the second changed.
TEST_F(History, TwoRunsOfOneSource) {
  // clang-format off
  const struct {
    const char* name;
    const char* first;
    const char* second;
    const char* records;  // the second record's names
    std::vector<std::string> lines;  // of "changes" after the second run
    std::uint64_t unchanged;
  } cases[] = {
      {"added", "http://a.ru\n", "http://a.ru http://b.ru\n", "a.ru\nb.ru\n", {"+b.ru"}, 1},
      {"gone", "http://a.ru http://b.ru\n", "http://b.ru\n", "b.ru\n", {"-a.ru"}, 1},
      {"reordered", "http://a.ru http://b.ru\n", "http://b.ru http://a.ru\n", "b.ru\na.ru\n", {}, 2},
      {"repeated", "http://a.ru\n", "http://a.ru http://c.ru http://a.ru http://c.ru\n", "a.ru\nc.ru\n",
       {"+c.ru"}, 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    fs::remove_all(In("history"));
    Count(c.first);
    Count(c.second);
    const std::vector<std::string> records = Records();
    ASSERT_EQ(records.size(), 2u) << c.name;
    EXPECT_EQ(records[1], c.records) << c.name;
    const RunPair runs = FindRunsToCompare(In("history"), nullptr);
    ASSERT_TRUE(runs.previous) << c.name;
    std::vector<std::string> lines;
    RunComparison counts;
    ASSERT_FALSE(CompareRuns(
        *runs.latest, *runs.previous, [&](std::string_view n) { lines.push_back("+" + std::string(n)); },
        [&](std::string_view n) { lines.push_back("-" + std::string(n)); }, counts))
        << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(counts.unchanged, c.unchanged) << c.name;
  }
}

// Records of many names, over several of the comparison's batches: the new
// names in the latest run's order, the gone ones in the previous run's, as a
// set would find them; a header counting more names than its file can hold
// is refused before any name is read.
TEST_F(History, ManyNamesCompareInOrder) {
  const auto write = [&](const std::string& file, const std::vector<std::string>& names) {
    RunRecord r;
    r.time = "2026-12-15 20:31:05";
    r.names = r.addresses = names.size();
    r.sources = {In("indata.txt")};
    std::string bytes = RecordHeader(r);
    for (const std::string& n : names) bytes += n + "\n";
    WriteFile(In(file), bytes);
    RunRecord back;
    EXPECT_FALSE(ReadRecordHeader(In(file), back));
    return back;
  };
  std::vector<std::string> older, newer, expected;
  for (int i = 0; i < 40000; ++i) older.push_back("old" + std::to_string(i * 7919 % 40000) + ".example.ru");
  for (int i = 0; i < 40000; ++i) newer.push_back(i % 3 ? older[(i * 13) % 40000] : "new" + std::to_string(i) + ".ru");
  std::sort(newer.begin(), newer.end());
  newer.erase(std::unique(newer.begin(), newer.end()), newer.end());
  const std::set<std::string> before(older.begin(), older.end()), after(newer.begin(), newer.end());
  for (const std::string& n : newer)
    if (!before.count(n)) expected.push_back("+" + n);
  for (const std::string& n : older)
    if (!after.count(n)) expected.push_back("-" + n);
  const RunRecord previous = write("1.txt", older), latest = write("2.txt", newer);
  std::vector<std::string> lines;
  RunComparison counts;
  ASSERT_FALSE(CompareRuns(
      latest, previous, [&](std::string_view n) { lines.push_back("+" + std::string(n)); },
      [&](std::string_view n) { lines.push_back("-" + std::string(n)); }, counts));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(counts.unchanged + counts.added, newer.size());

  RunRecord huge = latest;
  huge.names = 1000000000000000ull;
  bool visited = false;
  const std::optional<RecordError> e = ReadRecordNames(huge, [&](std::string_view) { visited = true; });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->problem, "the header counts 1000000000000000 names, more than the file can hold");
  EXPECT_FALSE(visited);
}

// The rows of changes.html are out.html's rows for the same names, byte for
// byte, in both layouts; the report opens as out.html does.
TEST_F(History, ChangesRowsAreReportRows) {
  for (bool chosen : {false, true}) {
    fs::remove_all(In("history"));
    Count("http://gone1.ru http://gone2.ru\n", chosen);
    const std::string goneRows = RowsOf(ReadFile(In("out.html")));
    Count("http://new1.ru http://new2.ru\n", chosen);
    const std::string newRows = RowsOf(ReadFile(In("out.html")));
    platform.Forget();
    form->Click("Changes1");
    ASSERT_TRUE(platform.boxes.empty()) << platform.boxes[0].text;
    EXPECT_EQ(platform.launches, std::vector{Shell(form.get(), In("changes.html"))});
    const std::string changes = ReadFile(In("changes.html"));
    EXPECT_TRUE(
        changes.starts_with("<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; "
                            "charset=utf-8\">"));
    const std::size_t added = changes.find("<h3>Новые имена: 2</h3>\n");
    const std::size_t gone = changes.find("<h3>Исчезнувшие имена: 2</h3>\n");
    ASSERT_NE(added, std::string::npos);
    ASSERT_NE(gone, std::string::npos);
    // The same rows, but for the counters' alt text in the page's UTF-8.
    const auto inUtf8 = [](std::string rows) {
      const std::string alt = "\xDF\xED\xE4\xE5\xEA\xF1\x20\xF6\xE8\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF";
      for (std::size_t at; (at = rows.find(alt)) != std::string::npos;)
        rows.replace(at, alt.size(), "Яндекс цитирования");
      return rows;
    };
    EXPECT_EQ(RowsOf(changes.substr(added)), inUtf8(newRows)) << chosen;
    EXPECT_EQ(RowsOf(changes.substr(gone)), inUtf8(goneRows)) << chosen;
    // The numbers come before the tables.
    EXPECT_LT(changes.find("Имён без изменений: 0</p>"), added);
  }
}

// No run, or a single one, to compare: a warning in the interface language,
// and nothing written.
TEST_F(History, NoEarlierRunOfTheSameSource) {
  for (bool english : {false, true}) {
    fs::remove_all(In("history"));
    if (english) form->Click("Button9");
    else form->Click("Button8");
    platform.Forget();
    form->Click(english ? "Changes1" : "N29");
    EXPECT_EQ(platform.boxes.at(0).text, NoRecordedRunText(InterfaceLanguage));
    Count("http://a.ru\n", true);
    platform.Forget();
    form->Click(english ? "Changes1" : "N29");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.runsDialogs.empty());
    EXPECT_EQ(platform.boxes[0].text, NoEarlierRunText(InterfaceLanguage, In("chosen.htm")));
    EXPECT_TRUE(platform.launches.empty());
    EXPECT_FALSE(Exists(In("changes.html")));
  }
}

// A cancelled run and a failed run leave no record.
TEST_F(History, CancelledAndFailedRunsRecordNothing) {
  Count("http://a.ru\n");
  platform.cancelAt = {0, 1};
  Count("http://b.ru\n");
  ASSERT_TRUE(platform.progressRuns.back().cancelled);
  platform.cancelAt = {};
  fs::remove(In("out.html"));
  ASSERT_EQ(::mkdir(In("out.html").c_str(), 0777), 0);  // cannot be replaced: the run fails
  platform.Forget();
  Count("http://c.ru\n");
  EXPECT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(Records(), std::vector<std::string>{"a.ru\n"});
}

// Memory running out in the middle of a run: a box in the interface
// language says so, the previous files and records stay as they were, and
// nothing else is left in the data directory.
TEST_F(History, OutOfMemoryLeavesThePreviousFiles) {
  Count("http://a.ru\n");
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(In("")))
      if (!IsKeptWithTheSet(e.path().filename().string())) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  WriteFile(In("indata.txt"), "http://b.ru\n");
  const std::vector<std::string> before = listing();
  const std::string report = ReadFile(In("out.html"));
  platform.Forget();
  platform.cancelAt = {0, 1, true};
  form->Click("N8");
  platform.cancelAt = {};
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, OutOfMemoryText(InterfaceLanguage));
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_TRUE(platform.launches.empty());
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(ReadFile(In("out.html")), report);
  EXPECT_EQ(Records(), std::vector<std::string>{"a.ru\n"});
}

// history_runs: how many records are kept of five runs; 0 writes none.
TEST_F(History, HistoryRunsKeepsTheNewest) {
  // clang-format off
  const struct {
    std::int32_t keep;
    std::vector<std::string> kept;
  } cases[] = {
      {0, {}},
      {1, {"e.ru\n"}},
      {3, {"c.ru\n", "d.ru\n", "e.ru\n"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    fs::remove_all(In("history"));
    Conf.historyRuns = c.keep;
    for (const char* host : {"a", "b", "c", "d", "e"}) Count(std::string("http://") + host + ".ru\n");
    EXPECT_EQ(Records(), c.kept) << c.keep;
    EXPECT_EQ(Exists(In("history")), c.keep != 0) << c.keep;
  }
}

// A history folder that cannot be written: the run is done and shown, and
// says so once; a file in the folder's place is said to be no folder.
TEST_F(History, UnwritableHistoryFolder) {
  WriteFile(In("history"), "a file where the folder would be");
  platform.Forget();
  Count("http://a.ru\n");
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, HistoryNotKeptText(InterfaceLanguage, {FileAction::Write, In("history"), ENOTDIR}));
  EXPECT_EQ(platform.launches, std::vector{Shell(form.get(), In("out.html"))});
  EXPECT_EQ(ReadFile(In("outdata.txt")), "a.ru\n");
}

// The record's header reads back as written; anything else is a clear error.
TEST(RunRecord, HeaderRoundTripAndBadRecords) {
  RunRecord r;
  r.time = "2026-12-15 20:31:05";
  r.layout = Layout::ChosenFile;
  r.addresses = 7;
  r.names = 2;
  r.sources = {"/a b/c.htm", "/d.txt"};
  const std::string header = RecordHeader(r);
  RunRecord back;
  std::size_t at = 0;
  ASSERT_FALSE(ParseRecordHeader(header + "x\ny\n", back, at));
  EXPECT_EQ(at, header.size());
  EXPECT_EQ(RecordHeader(back), header);
  for (const char* bad : {"", "\n\n", "Brindlemark run\n", "Brindlemark run\ntime: 1\n\n",
                          "Brindlemark run\ntime: t\nlayout: data\naddresses: x\nnames: 1\nsource: /a\n\n",
                          "Brindlemark run\ntime: t\nlayout: data\naddresses: 1\nnames: 1\n\n"}) {
    RunRecord into;
    EXPECT_TRUE(ParseRecordHeader(bad, into, at)) << bad;
  }
}

// The changes command's dialog lists every run, both layouts, newest first,
// the latest chosen against the previous run of its sources; OK writes the
// chosen pair and opens it, Cancel writes and opens nothing.
TEST_F(History, RunsDialogChoosesThePair) {
  for (bool english : {false, true}) {
    fs::remove_all(In("history"));
    fs::remove(In("changes.html"));
    form->Click(english ? "Button9" : "Button8");
    Count("http://a.ru\n");
    Count("http://b.ru\n", true);
    Count("http://c.ru\n");
    platform.Forget();
    platform.runsAnswers.push_back(std::nullopt);  // Cancel
    form->Click(english ? "Changes1" : "N29");
    ASSERT_EQ(platform.runsDialogs.size(), 1u);
    const RunsDialog& shown = platform.runsDialogs[0];
    RunsDialog texts;
    SetRunsDialogTexts(InterfaceLanguage, texts);
    EXPECT_EQ(shown.caption, texts.caption);
    ASSERT_EQ(shown.runs.size(), 3u);
    EXPECT_EQ(shown.runs[1], RunListLine(InterfaceLanguage, 2, RunRecordTime(In("history")), 1, 1, {In("chosen.htm")}));
    EXPECT_EQ(shown.run, 0);
    EXPECT_EQ(shown.against, 2);  // the data file's run before it
    EXPECT_FALSE(Exists(In("changes.html")));
    EXPECT_TRUE(platform.launches.empty());
    EXPECT_TRUE(platform.boxes.empty());

    platform.runsAnswers.push_back(std::pair{0, 1});  // the data file's latest against the chosen file's
    form->Click(english ? "Changes1" : "N29");
    EXPECT_EQ(platform.launches, std::vector{Shell(form.get(), In("changes.html"))});
    const std::string changes = ReadFile(In("changes.html"));
    const std::string pair = WithRuns(ChangesWords(InterfaceLanguage).pair, "3 (", "2 (");
    EXPECT_NE(changes.find(HtmlText(pair.substr(0, pair.find("3 (") + 3))), std::string::npos);
    EXPECT_NE(changes.find("host=c.ru"), std::string::npos);
    EXPECT_NE(changes.find("host=b.ru"), std::string::npos);
    EXPECT_EQ(changes.find("host=a.ru"), std::string::npos);
  }
}

// The run that asks whether to find https links too is not kept when the
// answer is Yes; on No it is, and the history keeps history_runs records.
TEST_F(History, HttpsQuestionsRunIsNotKeptOnYes) {
  for (bool yes : {true, false}) {
    fs::remove_all(In("history"));
    Conf.secureAddresses = 0;
    Conf.historyRuns = 2;
    Count("http://a.ru\n");
    Count("http://b.ru\n");
    platform.yesNoAnswers.push_back(yes);
    Count("https://s.ru\n");
    ASSERT_EQ(platform.questions.size(), 1u);
    platform.questions.clear();
    EXPECT_EQ(Records(),
              yes ? (std::vector<std::string>{"b.ru\n", "s.ru\n"}) : (std::vector<std::string>{"b.ru\n", ""}))
        << yes;
  }
}
}  // namespace
