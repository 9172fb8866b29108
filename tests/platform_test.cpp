// The plain parts of the platform layer and the settings file of hosts and
// addresses.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "about/help_addresses.h"
#include "app/main_window_description.h"
#include "platform/form.h"
#include "platform/program_path.h"
#include "platform/spawn.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace {

std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 200 && !Exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ReadFile(path);
}

// A target reaches the program as its one argument, whatever it holds: no
// shell sees it.
TEST(SpawnDetached, PassesTheTargetAsOneArgument) {
  TempDir dir;
  const std::string script = dir / "record";
  WriteFile(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"$0.out\"\n");
  ::chmod(script.c_str(), 0755);
  const std::string targets[] = {"http://a.example/x y", "", "$(touch pwned); `id` | ; & > <", "файл с пробелом.html",
                                 "-n"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    std::filesystem::remove(script + ".out");
    ASSERT_EQ(SpawnDetached({script, target}), 0);
    EXPECT_EQ(WaitForFile(script + ".out"), "1|" + target);
  }
  EXPECT_FALSE(Exists(dir / "pwned"));
}

TEST(SpawnDetached, ReportsAProgramThatCannotStart) {
  EXPECT_EQ(SpawnDetached({"/nonexistent/program", "x"}), ENOENT);
  EXPECT_EQ(SpawnDetached({"no-such-program-brindlemark", "x"}), ENOENT);
  TempDir dir;
  WriteFile(dir / "plain", "not a program");
  EXPECT_EQ(SpawnDetached({dir / "plain", "x"}), EACCES);
}

// A watched program: the call returns while it runs, and its exit status
// comes through the pipe when it ends; one that cannot start is told at once.
TEST(SpawnWatched, GivesTheExitStatusWhenTheProgramEnds) {
  TempDir dir;
  const std::string script = dir / "opener";
  // Runs until the test lets it end, then ends as its argument says.
  WriteFile(script, "#!/bin/sh\nwhile [ ! -e \"$0.go\" ]; do sleep 0.02; done\neval \"$1\"\n");
  ::chmod(script.c_str(), 0755);
  const struct {
    const char* end;
    int status;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 4", 4}, {"kill -TERM $$", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    std::filesystem::remove(script + ".go");
    WatchedProgram started = SpawnWatched({script, c.end});
    ASSERT_EQ(started.error, 0);
    pollfd watch{started.statusPipe, POLLIN, 0};
    EXPECT_EQ(::poll(&watch, 1, 0), 0);  // still running
    WriteFile(script + ".go", "");
    ASSERT_EQ(::poll(&watch, 1, 60000), 1);
    const pid_t watcher = started.watcher;
    EXPECT_EQ(CollectExitStatus(started), c.status);
    EXPECT_EQ(started.statusPipe, -1);
    EXPECT_EQ(::waitpid(watcher, nullptr, WNOHANG), -1);  // reaped
  }
  const WatchedProgram missing = SpawnWatched({"no-such-program-brindlemark", "x"});
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(missing.statusPipe, -1);
  EXPECT_EQ(missing.watcher, -1);
}

TEST(BrindlemarkConf, KeysOverrideDefaultsAndTheRestIsIgnored) {
  BrindlemarkConf s;
  ParseBrindlemarkConf(
      "# hosts\n"
      "catalogue_host = cat.example\r\n"
      "engine_host=engine.example\n"
      "browser_program =  firefox --private \n"
      "unknown = x\n"
      "no equals sign\n"
      "help_page_english = https://help/en?a=b=c\n",
      s);
  EXPECT_EQ(s.catalogueHost, "cat.example");
  EXPECT_EQ(s.engineHost, "engine.example");
  EXPECT_EQ(s.browserProgram, "firefox --private");
  EXPECT_EQ(s.helpPageEnglish, "https://help/en?a=b=c");
  EXPECT_EQ(s.helpPageRussian, "");
  EXPECT_EQ(s.makerSite, "");

  // A byte-order mark in front of the first key, as some Windows editors save it.
  BrindlemarkConf marked;
  ParseBrindlemarkConf(
      "\xEF\xBB\xBF"
      "engine_host = marked.example\n",
      marked);
  EXPECT_EQ(marked.engineHost, "marked.example");

  BrindlemarkConf defaults;
  LoadBrindlemarkConf("/nonexistent/brindlemark.conf", defaults);
  EXPECT_EQ(defaults.catalogueHost, "yaca.yandex.ru");
  EXPECT_EQ(defaults.engineHost, "www.yandex.ru");
  EXPECT_EQ(defaults.browserProgram, "x-www-browser");
}

// secure_addresses takes a number: 0 off, any other on; a value that is not
// a number, like a missing key, leaves the default (off).
TEST(BrindlemarkConf, SecureAddresses) {
  // clang-format off
  const struct {
    const char* text;
    bool secure;
  } cases[] = {
      {"", false},
      {"secure_addresses = 1\n", true},
      {"secure_addresses=1\r\n", true},
      {"secure_addresses = 0\n", false},
      {"secure_addresses = 2\n", true},
      {"secure_addresses = yes\n", false},
      {"secure_addresses = 1\nsecure_addresses = 0\n", false},
      {"# secure_addresses = 1\n", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    BrindlemarkConf conf;
    ParseBrindlemarkConf(c.text, conf);
    EXPECT_EQ(conf.secureAddresses, c.secure) << c.text;
  }
}

TEST(HelpAddresses, FileAddressesEncodeWhatAnAddressCannotHold) {
  EXPECT_EQ(FileAddress("/usr/share/doc/Brindlemark/help-en.html"), "file:///usr/share/doc/Brindlemark/help-en.html");
  EXPECT_EQ(FileAddress("/tmp/a b#c%/д"), "file:///tmp/a%20b%23c%25/%D0%B4");
}

// The pages shipped with the program are found from the program's own
// folder, whatever the prefix it was installed under; a program in a build
// folder finds the source tree's.
TEST(HelpAddresses, ShippedPagesAreFoundFromTheProgramsFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "opt/x/share/brindlemark");
  WriteFile(dir / "opt/x/share/brindlemark/help-en.html", "<p>");
  const std::string source = FileAddress(std::string(BRINDLEMARK_SOURCE_DOCS) + "/help-en.html");
  struct Case {
    std::string program, page;
  };
  // clang-format off
  const Case cases[] = {
      {dir / "opt/x/bin/brindlemark", FileAddress(dir / "opt/x/share/brindlemark/help-en.html")},
      {dir / "build/brindlemark", source},
      {"", source},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ShippedPage(c.program, "help-en.html"), c.page) << c.program;

  const std::string self = RunningProgramPath();
  EXPECT_EQ(std::filesystem::path(self).filename(), "brindlemark_tests");
  EXPECT_TRUE(std::filesystem::path(self).is_absolute() && Exists(self)) << self;
}

// The field's paste: only the first line, within the field's limit, added
// to what is there.
TEST(EditField, PasteTakesTheFirstLineWithinTheLimit) {
  struct Case {
    std::string before, clipboard, after;
  };
  // clang-format off
  const Case cases[] = {
      {"", "one\ntwo", "one"},
      {"", "one\r\ntwo", "one"},
      {"", "\nsecond", ""},
      {"ab", "cd", "abcd"},
      {std::string(498, 'x'), "жжж", std::string(498, 'x') + "жж"},
      {std::string(500, 'x'), "y", std::string(500, 'x')},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    struct Window : Form {
      Window() : Form(kForm1Desc) {}
    } window;
    Component& edit = window["Edit1"];
    edit.SetText(c.before);
    edit.PasteText(c.clipboard);
    EXPECT_EQ(edit.Text(), c.after);
  }
}

}  // namespace
