// The batch commands of the main window, through the scripted platform.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "report/report_writer.h"
#include "texts/interface_text.h"
#include "platform/native_file.h"
#include "settings/settings.h"
#include "support/folder_snapshot.h"
#include "support/app_fixture.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

enum class Command { OpenDataFile, ExtractData, CountData, ExtractChosen, CountChosen };

class BatchCommands : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    WriteFile(In("chosen.htm"), "<a href=\"http://c.ru/\">c</a>\r\n");
  }
};

ScriptedPlatform::Launch Shell(const Form* owner, std::string target) { return {true, owner, "", target}; }

// Every button and menu item of a command performs it.
TEST_F(BatchCommands, EveryControlRunsItsCommand) {
  // clang-format off
  const struct {
    const char* control;
    Command command;
  } cases[] = {
      {"Button3", Command::OpenDataFile},   {"Button10", Command::OpenDataFile},
      {"afq1", Command::OpenDataFile},      {"Inputdatafile1", Command::OpenDataFile},
      {"Button4", Command::ExtractData},    {"Button14", Command::ExtractData},
      {"WWW1", Command::ExtractData},       {"Etr1", Command::ExtractData},
      {"Button5", Command::CountData},      {"Button11", Command::CountData},
      {"N8", Command::CountData},           {"CountTIC1", Command::CountData},
      {"Button6", Command::ExtractChosen},  {"Button12", Command::ExtractChosen},
      {"WWW2", Command::ExtractChosen},     {"EtractWWWaddresses1", Command::ExtractChosen},
      {"Button7", Command::CountChosen},    {"Button13", Command::CountChosen},
      {"N10", Command::CountChosen},        {"CountTIC2", Command::CountChosen},
  };
  // clang-format on
  WriteFile(In("indata.txt"), "http://d.ru\n");
  for (const auto& c : cases) {
    platform.launches.clear();
    ::unlink(In("outdata.txt").c_str());
    const bool chosen = c.command == Command::ExtractChosen || c.command == Command::CountChosen;
    if (chosen) platform.Confirm(In("chosen.htm"));
    form->Click(c.control);
    std::string shown, names;
    switch (c.command) {
      case Command::OpenDataFile: shown = "indata.txt"; break;
      case Command::ExtractData: shown = "outdata.txt", names = "d.ru\n"; break;
      case Command::CountData: shown = "out.html", names = "d.ru\n"; break;
      case Command::ExtractChosen: shown = "outdata.txt", names = "c.ru\n"; break;
      case Command::CountChosen: shown = "out.html", names = "c.ru\n"; break;
    }
    EXPECT_EQ(platform.launches, std::vector{Shell(form.get(), In(shown))}) << c.control;
    if (!names.empty()) {
      EXPECT_EQ(ReadFile(In("outdata.txt")), names) << c.control;
    }
    EXPECT_EQ(form->OpenDialog1.fileName, "") << c.control;
  }
  EXPECT_TRUE(platform.answers.empty());
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(BatchCommands, RemovalDecisionAndBrowser) {
  // clang-format off
  const struct {
    const char* what;
    std::int32_t removeRepeats, browserChoice;
    const char* source;
    const char* control;
    bool program;
    const char* shown;
  } cases[] = {
      {"one address is kept", 1, 0, "http://a.ru", "Button5", false, "out.html"},
      {"no address: nothing shown", 1, 0, "none", "Button5", false, nullptr},
      {"no address, extract: nothing shown", 1, 0, "none", "Button4", false, nullptr},
      {"repeat removed, count", 1, 0, "http://a.ru http://a.ru", "Button5", false, "oud.html"},
      {"repeat removed, extract", 1, 0, "http://a.ru http://a.ru", "Button4", false, "ou.txt"},
      {"keep repeats", 0, 0, "http://a.ru http://a.ru", "Button5", false, "out.html"},
      {"other value removes always", 2, 0, "http://a.ru", "Button5", false, "oud.html"},
      {"browser program shows the report", 0, 1, "http://a.ru", "Button5", true, "out.html"},
      {"browser program after removal", 1, 1, "http://a.ru http://a.ru", "N8", true, "oud.html"},
      {"extract ignores the browser", 1, 1, "http://a.ru http://a.ru", "WWW1", false, "ou.txt"},
  };
  // clang-format on
  for (const auto& c : cases) {
    platform.launches.clear();
    platform.boxes.clear();
    RemoveRepeats = c.removeRepeats;
    BrowserChoice = c.browserChoice;
    WriteFile(In("indata.txt"), c.source);
    form->Click(c.control);
    if (c.shown == nullptr) {
      // A run that found nothing says so and shows nothing.
      EXPECT_TRUE(platform.launches.empty()) << c.what;
      EXPECT_EQ(platform.boxes.size(), 1u) << c.what;
      continue;
    }
    const ScriptedPlatform::Launch expected{!c.program, form.get(), c.program ? Conf.browserProgram : "", In(c.shown)};
    EXPECT_EQ(platform.launches, std::vector{expected}) << c.what;
    EXPECT_TRUE(platform.boxes.empty()) << c.what;
  }
  EXPECT_EQ(ReadFile(In("ou.txt")), "a.ru\n");
  EXPECT_EQ(ReadFile(In("outdata.txt")), "a.ru\na.ru\n");
}

TEST_F(BatchCommands, DialogOpensAgainUntilAnExistingFile) {
  RemoveRepeats = 1;
  WriteFile(In("chosen.htm"), "http://c.ru/ http://c.ru/ http://e.ru/");
  platform.Confirm(In("missing.htm"));
  platform.Confirm(In("missing.htm"));  // the same name again: still no file
  platform.Confirm(In("chosen.htm"));
  form->Click("Button7");
  ASSERT_EQ(platform.dialogsShown.size(), 3u);
  EXPECT_EQ(platform.dialogsShown[0].fileName, "");
  EXPECT_EQ(platform.dialogsShown[1].fileName, In("missing.htm"));  // shown again as it was typed
  EXPECT_EQ(platform.launches, std::vector{Shell(form.get(), In("oud.html"))});
  EXPECT_EQ(ReadFile(In("ou.txt")), "c.ru\ne.ru\n");
  // The report of the chosen file is in its own layout, the one without
  // repeats in the data-file layout.
  EXPECT_NE(ReadFile(In("out.html")).find("<td width=\"70%\">"), std::string::npos);
  EXPECT_NE(ReadFile(In("oud.html")).find("<td width=\"75%\">"), std::string::npos);
  EXPECT_EQ(form->OpenDialog1.fileName, "");

  platform.Confirm(In("chosen.htm"));
  form->Click("CountTIC2");
  EXPECT_EQ(platform.dialogsShown.back().fileName, "");  // every run's dialog starts empty
  EXPECT_TRUE(platform.exceptions.empty());
}

// A cancel in the dialog, at once or after a name that names no file, ends
// the command: nothing is read, written or opened, and the next dialog
// starts empty.
TEST_F(BatchCommands, CancelEndsTheCommand) {
  WriteFile(In("indata.txt"), "http://d.ru\n");
  form->Click("Button5");  // an earlier run's files
  platform.Forget();
  // clang-format off
  const struct {
    const char* control;
    std::vector<std::string> confirmed;  // before the cancel
  } cases[] = {
      {"Button7", {}},
      {"Button6", {}},
      {"CountTIC2", {"missing.htm"}},
      {"WWW2", {"missing.htm", "also missing.htm"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    const Snapshot before = Take(dir.Path());
    for (const std::string& name : c.confirmed) platform.Confirm(In(name));
    platform.Cancel();
    form->Click(c.control);
    EXPECT_EQ(platform.dialogsShown.size(), c.confirmed.size() + 1);
    ExpectOnlyOwnFilesDiffer(before, Take(dir.Path()), {}, c.control);
    EXPECT_TRUE(platform.progressRuns.empty());
    EXPECT_TRUE(platform.launches.empty());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(form->OpenDialog1.fileName, "");
    platform.Forget();
  }
  EXPECT_EQ(AddressCount, 1);  // the earlier run's count stays
  EXPECT_TRUE(platform.answers.empty());
}

// A file that fails is named in a warning, and nothing is shown, not even
// the output of an earlier run.
TEST_F(BatchCommands, FailureWarnsAndShowsNothing) {
  WriteFile(In("out.html"), "an earlier report");
  form->Click("Button5");  // no indata.txt
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, FileWarningText(InterfaceLanguage, FileAction::Open, In("indata.txt"), ENOENT));
  EXPECT_EQ(platform.boxes[0].caption, ApplicationTitle());

  RemoveRepeats = 1;
  WriteFile(In("indata.txt"), "http://a.ru http://a.ru");
  ASSERT_EQ(::mkdir(In("oud.html").c_str(), 0777), 0);  // cannot be replaced by a file
  form->Click("CountTIC1");
  ASSERT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(platform.boxes[1].text, FileWarningText(InterfaceLanguage, FileAction::Open, In("oud.html"), EISDIR));

  platform.Confirm(dir.Path());  // a folder exists but is not a file to read
  form->Click("Button6");
  ASSERT_EQ(platform.boxes.size(), 3u);
  EXPECT_EQ(platform.boxes[2].text,
            FileWarningText(InterfaceLanguage, FileAction::Read, dir.Path(), native::kNotRegularFile));
  EXPECT_EQ(form->OpenDialog1.fileName, "");

  EXPECT_TRUE(platform.launches.empty());
}

}  // namespace
