// brindlemark-batch: the same files as the window's batch commands for the
// same source and settings; the summary, the path and the progress line;
// usage errors and files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "cli/terminal_name.h"
#include "platform/paths.h"
#include "report/name_set.h"
#include "settings/settings.h"
#include "support/cli_fixture.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The settings folder and its data directory, with a data file.
class Cli : public CliFolders {
 protected:
  void SetUp() override {
    CliFolders::SetUp();
    WriteFile(data + "/indata.txt", "http://a.ru/ http://b.ru http://a.ru\n");
  }

  void ClearOutputs() {
    for (const char* name : {"outdata.txt", "o.txt", "out.html", "ou.txt", "oud.html"}) fs::remove(data + "/" + name);
  }

  // The window started in its settings folder as its launcher starts it, and
  // the button clicked: the data directory afterwards and the file shown.
  std::map<std::string, std::string> RunWindow(const char* button, const std::string& chosen, std::string& shown) {
    ClearOutputs();
    ResetProgramState();
    {
      ScriptedPlatform platform;
      WorkingDirectory cwd(settings);
      ResolveStartupDirectory();
      LoadBrindlemarkConf(StartupPath(kConfFile), Conf);
      CreateForm(Form1);
      if (!chosen.empty()) platform.Confirm(chosen);
      Form1->Click(button);
      delete Form1;
      Form1 = nullptr;
      // A run that found nothing says so and shows nothing.
      EXPECT_EQ(platform.boxes.size(), platform.launches.empty() ? 1u : 0u);
      shown = platform.launches.empty() ? "" : platform.launches.back().target;
      // The window names files relative to its working folder.
      if (!shown.empty()) shown = fs::weakly_canonical(fs::path(settings) / shown).string();
    }
    ResetProgramState();
    return FilesOf(data);
  }
};

TEST_F(Cli, WritesWhatTheWindowWrites) {
  // sett.txt names the data directory by its full path, or relative to the
  // settings folder (the window's working folder).
  // clang-format off
  const struct {
    const char* name;
    const char* bytes;
    bool relativeDataDir;
  } sources[] = {
      {"small", "<a href=\"http://a.ru/\">a</a>\n", false},
      {"repeats", "http://a.ru http://b.ru\nHTTP://a.ru/x\nhttp://b.ru\nhttp://A.ru", true},
      {"crlf", "http://a.ru\r\nhttp://a.ru\r\ntext\r\n", false},
      {"cyrillic", "http://\xf1\xe0\xe9\xf2.\xf0\xf4/ \xc0 http://\xf1\xe0\xe9\xf2.\xf0\xf4\n", true},
      {"none", "no addresses here\n", false},
  };
  // clang-format on
  // clang-format off
  const struct {
    const char* windowSetting;  // setr.txt for the window
    const char* cliSetting;     // setr.txt for the command
    const char* option;
  } preferences[] = {
      {"0", "0", nullptr}, {"1", "1", nullptr}, {"7", "7", nullptr},
      {"1", "0", "--remove-repeats"}, {"0", "1", "--keep-repeats"},
  };
  // clang-format on
  // clang-format off
  const struct {
    const char* button;
    bool chosen;
    const char* command;
  } commands[] = {
      {"Button4", false, "extract"}, {"Button5", false, "count"},
      {"Button6", true, "extract"},  {"Button7", true, "count"},
  };
  // clang-format on
  const std::string page = dir / "page.htm";
  for (const auto& source : sources) {
    WriteFile(settings + "/sett.txt", source.relativeDataDir ? "../data/" : data + "/");
    WriteFile(data + "/indata.txt", source.bytes);
    WriteFile(page, source.bytes);
    for (const auto& pref : preferences) {
      for (const auto& c : commands) {
        SCOPED_TRACE(std::string(source.name) + " setr " + pref.windowSetting + " " + c.button);
        WriteFile(settings + "/setr.txt", pref.windowSetting);
        std::string windowShown;
        const auto window = RunWindow(c.button, c.chosen ? page : "", windowShown);

        ClearOutputs();
        WriteFile(settings + "/setr.txt", pref.cliSetting);
        std::vector<std::string> args = {"--settings", settings, "-q", "--print-path", c.command};
        if (pref.option) args.insert(args.begin(), pref.option);
        if (c.chosen) args.push_back(page);
        const CliResult cli = RunCli(args);
        EXPECT_EQ(cli.code, kExitDone);
        EXPECT_EQ(cli.err, "");
        EXPECT_EQ(FilesOf(data), window);
        ASSERT_FALSE(cli.out.empty());
        // The window shows no file of a run that found nothing; the command
        // prints its path all the same.
        if (std::string_view(source.name) == "none") EXPECT_EQ(windowShown, "");
        else EXPECT_EQ(fs::weakly_canonical(cli.out.substr(0, cli.out.size() - 1)).string(), windowShown);
      }
    }
  }
}

TEST_F(Cli, PrintsSummaryAndPath) {
  // clang-format off
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"count"}, "3 addresses found, 2 distinct names, 3 files written\n"},
      {{"-r", "count"}, "3 addresses found, 2 distinct names, 5 files written\n"},
      {{"extract", "-p"}, "3 addresses found, 2 distinct names, 3 files written\n" + data + "/outdata.txt\n"},
      {{"-rqp", "count"}, data + "/oud.html\n"},
      {{"-q", "count"}, ""},
      {{"--data-dir", dir.Path(), "-q", "-p", "extract", data + "/indata.txt"}, dir.Path() + "/outdata.txt\n"},
      {{"-r", "count", dir / "one.txt"}, "1 address found, 1 distinct name, 3 files written\n"},
      {{"count", dir / "none.txt"}, "0 addresses found, 0 distinct names, 3 files written\n"},
      {{"--version"}, "brindlemark-batch (Brindlemark) 1.0\n"},
  };
  // clang-format on
  WriteFile(dir / "one.txt", "http://one.ru\n");
  WriteFile(dir / "none.txt", "");
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--settings", settings});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.code, kExitDone) << args.back();
    EXPECT_EQ(r.out, c.out) << args.back();
    // A run that found nothing says so.
    EXPECT_EQ(r.err,
              args.back() == dir / "none.txt" ? "brindlemark-batch: no addresses found in " + args.back() + "\n" : "")
        << args.back();
  }
  // The engine host of brindlemark.conf is in the report.
  RunCli({"--settings", settings, "count"});
  EXPECT_NE(ReadFile(data + "/out.html").find("http://tic.example/cy?base=0&host=a.ru"), std::string::npos);

  const CliResult help = RunCli({"count", "--help"});
  EXPECT_EQ(help.code, kExitDone);
  EXPECT_EQ(help.out.rfind("Usage: brindlemark-batch [OPTION]... extract|count [SOURCE]...\n", 0), 0u);
}

// A run that passes "https:" links over says on stderr how many, to how many
// hosts, and how to find them, in one line; not with -q, and not when it
// finds them. A run that finds no address at all says so, naming the
// sources.
TEST_F(Cli, SaysWhatItPassedOverAndWhenItFoundNothing) {
  const std::string hint =
      "brindlemark-batch: no http: addresses; skipped 1 https: link to 1 host: --secure finds them too\n";
  WriteFile(dir / "modern.htm", "<a href=\"https://a.ru/\">a</a>\n");
  WriteFile(dir / "mixed.htm", "https://a.ru/ http://b.ru/ HTTPS://a.ru/x https://c.ru\n");
  WriteFile(dir / "empty.htm", "");
  WriteFile(dir / "plain.htm", "no links here\n");
  // clang-format off
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"count", dir / "modern.htm"}, hint},
      {{"-q", "count", dir / "modern.htm"}, ""},
      {{"--secure", "count", dir / "modern.htm"}, ""},
      {{"count", dir / "mixed.htm"},
       "brindlemark-batch: skipped 3 https: links to 2 hosts: --secure finds them too\n"},
      {{"-q", "extract", dir / "mixed.htm"}, ""},
      {{"--secure", "count", dir / "mixed.htm"}, ""},
      {{"extract", dir / "empty.htm", dir / "plain.htm"},
       "brindlemark-batch: no addresses found in " + (dir / "empty.htm") + " " + (dir / "plain.htm") + "\n"},
      {{"-q", "count", dir / "empty.htm"}, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--settings", settings});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.code, kExitDone) << args[2];
    EXPECT_EQ(r.err, c.err) << args[2];
  }
}

// A template of brindlemark.conf without {host} is refused on stderr, naming
// the file and the key, and the run goes on with the default address.
TEST_F(Cli, RefusesATemplateWithoutHost) {
  WriteFile(settings + "/brindlemark.conf",
            "counter_image_url = https://c.example/img.png\n"
            "counter_page_url = https://p.example/{host}/\n");
  WriteFile(dir / "page.htm", "http://a.ru\n");
  const CliResult r = RunCli({"--settings", settings, "count", dir / "page.htm"});
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_EQ(r.err, "brindlemark-batch: " + JoinPath(settings, kConfFile) +
                       ": counter_image_url holds no {host}: not used, the default address is\n");
  const std::string report = ReadFile(data + "/out.html");
  EXPECT_NE(report.find("<a href=\"https://p.example/a.ru/\"><img src=\"http://www.yandex.ru/cycounter?a.ru\""),
            std::string::npos);
}

// A page saved from a modern site, with "https:" and "http:" links: with
// secure addresses (secure_addresses = 1 or --secure) every host once per
// link, in the page's order; without, the "http:" ones only. The window with
// the key writes what --secure writes.
TEST_F(Cli, SecureAddressesOnAModernPage) {
  const std::string page = std::string(BRINDLEMARK_TEST_FIXTURES) + "/modern-page.htm";
  const std::string all =
      "fonts.gstatic.com\nfonts.googleapis.com\nnews.example.ru\nwww.googletagmanager.com\n"
      "news.example.ru\nold-catalog.ru\nMIRROR.EXAMPLE.COM\nshop.example.com\nimg.example.net\n"
      "img2.example.net\nimg.example.net\n\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84\n"
      "t.me\nwww.liveinternet.ru\n";
  const std::string httpOnly = "old-catalog.ru\nimg.example.net\nwww.liveinternet.ru\n";
  const char* skipped = "brindlemark-batch: skipped 11 https: links to 10 hosts: --secure finds them too\n";
  // clang-format off
  const struct {
    const char* conf;
    const char* option;
    const std::string& names;
    const char* summary;
    const char* err = "";
  } cases[] = {
      {"", nullptr, httpOnly, "3 addresses found, 3 distinct names, 3 files written\n", skipped},
      {"", "--secure", all, "14 addresses found, 12 distinct names, 3 files written\n"},
      {"secure_addresses = 1\n", nullptr, all, "14 addresses found, 12 distinct names, 3 files written\n"},
      {"secure_addresses = 1\n", "--no-secure", httpOnly, "3 addresses found, 3 distinct names, 3 files written\n",
       skipped},
      {"secure_addresses = 0\n", "--secure", all, "14 addresses found, 12 distinct names, 3 files written\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.conf) + (c.option ? c.option : ""));
    WriteFile(settings + "/brindlemark.conf", "engine_host = tic.example\n" + std::string(c.conf));
    std::vector<std::string> args = {"--settings", settings, "count", page};
    if (c.option) args.insert(args.begin(), c.option);
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.code, kExitDone);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.summary);
    EXPECT_EQ(ReadFile(data + "/outdata.txt"), c.names);
  }

  WriteFile(settings + "/brindlemark.conf", "secure_addresses = 1\n");
  std::string shown;
  const auto window = RunWindow("Button7", page, shown);
  ClearOutputs();
  ASSERT_EQ(RunCli({"--settings", settings, "-q", "--secure", "count", page}).code, kExitDone);
  EXPECT_EQ(FilesOf(data), window);
  EXPECT_EQ(window.at("outdata.txt"), all);

  // A host through "https://" gives the row and the line it gives through "http://".
  WriteFile(dir / "https.htm", "<a href=\"https://a.ru/x\">a</a> HTTPS://B.RU\n");
  WriteFile(dir / "http.htm", "<a href=\"http://a.ru/x\">a</a> HTTP://B.RU\n");
  ASSERT_EQ(RunCli({"--settings", settings, "-q", "--no-secure", "count", dir / "http.htm"}).code, kExitDone);
  const auto http = FilesOf(data);
  ASSERT_EQ(RunCli({"--settings", settings, "-q", "count", dir / "https.htm"}).code, kExitDone);
  const auto https = FilesOf(data);
  EXPECT_EQ(https.at("outdata.txt"), "a.ru\nB.RU\n");
  EXPECT_EQ(https.at("outdata.txt"), http.at("outdata.txt"));
  EXPECT_EQ(https.at("out.html"), http.at("out.html"));
}

TEST_F(Cli, ProgressLineOnlyOnATerminal) {
  const std::string big = dir / "big.txt";
  WriteFile(big, "http://a.ru " + std::string(5 << 20, 'x'));
  const struct {
    bool terminal;
    const char* quiet;
    bool shown;
  } cases[] = {{true, "-p", true}, {false, "-p", false}, {true, "-q", false}, {false, "--progress", true}};
  for (const auto& c : cases) {
    const CliResult r = RunCli({"--settings", settings, c.quiet, "extract", big}, c.terminal);
    EXPECT_EQ(r.code, kExitDone);
    if (c.shown && !c.terminal) {
      // Forced off a terminal: a line of its own for each step, no control codes.
      EXPECT_NE(r.err.find("brindlemark-batch: reading " + big + ": 100% (5 of 5 MiB)\n"), std::string::npos);
      EXPECT_TRUE(r.err.starts_with("brindlemark-batch: reading " + big + ": ")) << r.err;
      EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    } else if (c.shown) {
      EXPECT_NE(r.err.find("\rbrindlemark-batch: reading " + big + ": 100% (5 of 5 MiB)"), std::string::npos);
      EXPECT_TRUE(r.err.ends_with("\r\x1b[K")) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

// With repeated names removed, the line goes on to a stage of its own that
// ends at 100 %, on a terminal too, where the distinct-name list is small.
TEST_F(Cli, ProgressLineOfTheRemoval) {
  const std::string big = dir / "big.txt";
  std::string page;
  for (int i = 0; page.size() < (5u << 20); ++i)
    page += "<a href=\"http://site" + std::to_string(i % 50000) + ".example/\">\n";
  WriteFile(big, page);
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    const CliResult r = RunCli({"--settings", settings, "-r", terminal ? "-p" : "--progress", "count", big}, terminal);
    ASSERT_EQ(r.code, kExitDone) << r.err;
    ASSERT_FALSE(ReadFile(data + "/ou.txt").empty());
    const std::string done = "brindlemark-batch: removing repeated names: 100% (0 of 0 MiB)";
    const std::size_t reading = r.err.find("brindlemark-batch: reading " + big + ": 100% (5 of 5 MiB)");
    const std::size_t removing = r.err.find("brindlemark-batch: removing repeated names: ");
    EXPECT_NE(reading, std::string::npos) << r.err;
    EXPECT_NE(removing, std::string::npos) << r.err;
    EXPECT_LT(reading, removing);
    if (terminal) {
      EXPECT_TRUE(r.err.ends_with("\r" + done + "\x1b[K\r\x1b[K")) << r.err;
    } else {
      EXPECT_TRUE(r.err.ends_with("\n" + done + "\n")) << r.err;
    }
  }
}

// Names printed to a terminal: control characters and bytes that are not
// UTF-8 escaped as the GNU tools quote them, anything else as it is.
TEST(TerminalName, QuotesWhatWouldActOnTheTerminal) {
  using namespace std::string_literals;
  // clang-format off
  const struct {
    std::string name, shown;
  } cases[] = {
      {"/tmp/page.htm", "/tmp/page.htm"},
      {"/tmp/a b's \xD0\xB6.htm", "/tmp/a b's \xD0\xB6.htm"},  // printable: as it is
      {"a\nb", "'a'$'\\n''b'"},
      {"\x1b[31mred", "$'\\033''[31mred'"},
      {"it's\r", "'it'\\''s'$'\\r'"},
      {"x\x7f\xff\xC2\x9B", "'x'$'\\177\\377\\302\\233'"},  // DEL, not UTF-8, C1 CSI
      {"\t\x01"s, "$'\\t\\001'"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(TerminalName(c.name), c.shown) << c.name;
}

TEST_F(Cli, NamesOnATerminalAreQuoted) {
  const std::string source = dir / "a\nb\x1b[2J.htm";
  const CliResult shown = RunCli({"--settings", settings, "count", source}, true);
  EXPECT_EQ(shown.code, kExitFileError);
  EXPECT_EQ(shown.err, "brindlemark-batch: " + TerminalName(source) + ": No such file or directory\n");
  EXPECT_EQ(shown.err.find('\x1b'), std::string::npos);
  // Off a terminal the bytes are the name's, for a program that reads them.
  EXPECT_EQ(RunCli({"--settings", settings, "count", source}).err,
            "brindlemark-batch: " + source + ": No such file or directory\n");
}

// A source that grows while it is read: the line never shows more than
// 100 %; past the size it had when opened it gives the bytes read.
TEST(ProgressLine, NeverOver100Percent) {
  std::ostringstream err;
  ProgressLine line(err, {"grows.txt"}, false);
  line.SetSize(std::uint64_t{4} << 20);
  for (std::uint64_t mib : {1, 4, 5, 9}) line.Show(mib << 20);
  EXPECT_EQ(err.str(),
            "brindlemark-batch: reading grows.txt: 25% (1 of 4 MiB)\n"
            "brindlemark-batch: reading grows.txt: 100% (4 of 4 MiB)\n"
            "brindlemark-batch: reading grows.txt: 5 MiB\n"
            "brindlemark-batch: reading grows.txt: 9 MiB\n");
}

// Memory that runs out says what for, in the program's words.
TEST(OutOfMemory, SaysWhatRanOut) {
  std::ostringstream names, other;
  EXPECT_EQ(OutOfMemory(names, NamesOutOfMemory(8388608, std::size_t{300} << 20)), kExitFileError);
  EXPECT_EQ(names.str(),
            "brindlemark-batch: out of memory for the distinct names: 8388608 held, in 300 MiB; more did not fit "
            "(the files of the data directory are left as they were)\n");
  EXPECT_EQ(OutOfMemory(other, std::bad_alloc()), kExitFileError);
  EXPECT_EQ(other.str(), "brindlemark-batch: out of memory (the files of the data directory are left as they were)\n");
}

TEST_F(Cli, UsageErrorsAndUnreadableFilesChangeNothing) {
  fs::create_directory(dir / "empty");
  // A settings folder without sett.txt whose setr.txt is a folder: the
  // refused file is said first, alone.
  fs::create_directories(dir / "refusing/setr.txt");
  ASSERT_EQ(RunCli({"--settings", settings, "-r", "count"}).code, kExitDone);  // outputs to keep
  const auto dataBefore = FilesOf(data);
  const auto settingsBefore = FilesOf(settings);
  const std::string usage = "\nTry 'brindlemark-batch --help' for more information.\n";
  // clang-format off
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{}, kExitUsage, "brindlemark-batch: missing command: extract, count, changes or history" + usage},
      {{"report"}, kExitUsage, "brindlemark-batch: unknown command 'report': extract, count, changes or history" + usage},
      {{"--frobnicate", "count"}, kExitUsage, "brindlemark-batch: unrecognized option '--frobnicate'" + usage},
      {{"count", "-z"}, kExitUsage, "brindlemark-batch: invalid option -- 'z'" + usage},
      {{"count", "--data-dir"}, kExitUsage, "brindlemark-batch: option '--data-dir' requires an argument" + usage},
      {{"--data-dir=", "count"}, kExitUsage, "brindlemark-batch: empty folder name for --data-dir" + usage},
      {{"-s", "", "count"}, kExitUsage, "brindlemark-batch: empty folder name for --settings" + usage},
      {{"extract", "-", "a", "-"}, kExitUsage, "brindlemark-batch: standard input (-) given twice as SOURCE" + usage},
      {{"count", ""}, kExitUsage, "brindlemark-batch: empty file name for SOURCE" + usage},
      {{"--secure=1", "count"}, kExitUsage, "brindlemark-batch: option '--secure' doesn't allow an argument" + usage},
      {{"count", "-s"}, kExitUsage, "brindlemark-batch: option requires an argument -- 's'" + usage},
      {{"history", "x"}, kExitUsage, "brindlemark-batch: extra operand 'x'" + usage},
      {{"--against", "2", "count"}, kExitUsage, "brindlemark-batch: --against is an option of changes" + usage},
      {{"--against", "2", "history", "x"}, kExitUsage, "brindlemark-batch: --against is an option of changes" + usage},
      {{"--against=0", "changes"}, kExitUsage,
       "brindlemark-batch: --against takes a record's number (see 'brindlemark-batch history'), not '0'" + usage},
      {{"count", dir / "missing.htm"}, kExitFileError,
       "brindlemark-batch: " + dir / "missing.htm" + ": No such file or directory\n"},
      {{"count", data}, kExitFileError, "brindlemark-batch: " + data + ": not a regular file\n"},
      {{"count", data + "/indata.txt", dir / "missing.htm", data + "/indata.txt"}, kExitFileError,
       "brindlemark-batch: " + dir / "missing.htm" + ": No such file or directory\n"},
      {{"--data-dir", dir / "empty", "extract"}, kExitFileError,
       "brindlemark-batch: " + dir / "empty" + "/indata.txt: No such file or directory\n"},
      {{"--data-dir", dir / "nowhere", "count", data + "/indata.txt"}, kExitFileError,
       "brindlemark-batch: " + dir / "nowhere" + "/outdata.txt: No such file or directory\n"},
      {{"--settings", dir / "empty", "count"}, kExitFileError,
       "brindlemark-batch: " + dir / "empty" + "/sett.txt: No such file or directory\n"
       "brindlemark-batch: no data directory in the settings folder " + dir / "empty" +
       ": check the folder's name, or give --data-dir\n"},
      {{"--settings", dir / "refusing", "count"}, kExitFileError,
       "brindlemark-batch: " + dir / "refusing" + "/setr.txt: not a regular file\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--settings", settings});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.code, c.code) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(FilesOf(data), dataBefore) << c.err;
    EXPECT_EQ(FilesOf(settings), settingsBefore) << c.err;
    EXPECT_TRUE(fs::is_empty(dir / "empty")) << c.err;
  }
}

}  // namespace
