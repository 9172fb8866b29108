// Start-up: the language restore, the data directory, the preferences, and
// the files that start-up leaves behind.
#include <climits>
#include <map>

#include "platform/paths.h"
#include "support/app_fixture.h"

namespace {

// Null means the file is not written at all, which is a different case from an empty string, which
// writes an empty file: without "set.txt" these starts come up in Russian, with an empty one in
// English.
const char* kMissing = nullptr;

// One start: the bytes of the three files before it (null leaves a file out), the values the
// program must then hold, and the bytes the files must have afterwards.
struct StartupCase {
  const char* name;
  const char* setTxt;
  const char* setbTxt;
  const char* setrTxt;
  int language;
  int browser;
  int repeats;
  const char* setAfter;
  const char* setbAfter;
  const char* setrAfter;
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages in place
// of the struct's raw bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

// Joining the fixture with the parameter interface gives every case its own folder and freshly
// reset program state.
class StartupTable : public AppTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTable, LoadsEveryFileAsWritten) {
  const StartupCase& c = GetParam();
  // The files have to be in place before Start(), which runs start-up. Start() adds "sett.txt"
  // itself, so the data directory is already known.
  if (c.setTxt) WriteFile(dir / "set.txt", c.setTxt);
  if (c.setbTxt) WriteFile(dir / "setb.txt", c.setbTxt);
  if (c.setrTxt) WriteFile(dir / "setr.txt", c.setrTxt);
  TForm1& form = Start();

  EXPECT_EQ(InterfaceLanguage, c.language);
  EXPECT_EQ(BrowserChoice, c.browser);
  EXPECT_EQ(RemoveRepeats, c.repeats);
  // The language file is rewritten in its plain form, so "x" and "" become "e" and "r\r\n" becomes
  // "r". The other two keep the bytes they had, even unreadable ones, and get "0" only where they
  // were missing.
  EXPECT_EQ(ReadFile(dir / "set.txt"), c.setAfter);
  EXPECT_EQ(ReadFile(dir / "setb.txt"), c.setbAfter);
  EXPECT_EQ(ReadFile(dir / "setr.txt"), c.setrAfter);

  // Language 1 is Russian and 2 is English. The window holds a set of controls for each, and
  // exactly one set may show.
  const bool russian = c.language == 1;
  for (const char* n : {"eee", "N18", "N5", "Button1", "Button7", "Label3", "Label4"})
    EXPECT_EQ(form[n].Visible(), russian) << n;
  for (const char* n : {"File1", "ss", "Help1", "Button10", "Button16", "Label1", "Label2"})
    EXPECT_EQ(form[n].Visible(), !russian) << n;
  EXPECT_EQ(form["N22"].Checked(), russian);
  EXPECT_EQ(form["Russian1"].Checked(), russian);
  EXPECT_EQ(form["N23"].Checked(), !russian);
  EXPECT_EQ(form["English1"].Checked(), !russian);

  // Only the value 1 checks RR and SS4. Any other number, such as 2 or INT_MAX, checks N20 and SS5
  // as 0 does.
  const bool ie = c.browser == 1;
  EXPECT_EQ(form["RR"].Checked(), ie);
  EXPECT_EQ(form["SS4"].Checked(), ie);
  EXPECT_EQ(form["N20"].Checked(), !ie);
  EXPECT_EQ(form["SS5"].Checked(), !ie);
  // Here any number but 0 counts as removing repeats, so 5 checks N26 and Yes just as 1 does. No
  // and Yes are component names, whose captions read the other way round.
  const bool keep = c.repeats == 0;
  EXPECT_EQ(form["N25"].Checked(), keep);
  EXPECT_EQ(form["No"].Checked(), keep);
  EXPECT_EQ(form["N26"].Checked(), !keep);
  EXPECT_EQ(form["Yes"].Checked(), !keep);
  EXPECT_TRUE(platform.boxes.empty());
}

// Numbers may have blanks around them (" 1\n" is 1), text without a number gives 0, and one out of
// range stops at the nearest limit: 99999999999999999999 gives INT_MAX and -99999999999 gives
// INT_MIN. The last argument turns each case's name into the test's name, so names must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, StartupTable,
    ::testing::Values(
        StartupCase{"NothingYet", kMissing, kMissing, kMissing, 1, 0, 0, "r", "0", "0"},
        StartupCase{"Russian", "r", "0", "0", 1, 0, 0, "r", "0", "0"},
        StartupCase{"English", "e", "0", "0", 2, 0, 0, "e", "0", "0"},
        StartupCase{"OtherLetter", "x", "0", "0", 2, 0, 0, "e", "0", "0"},
        StartupCase{"EmptyLanguage", "", "0", "0", 2, 0, 0, "e", "0", "0"},
        StartupCase{"LanguageWithLineEnd", "r\r\n", "0", "0", 1, 0, 0, "r", "0", "0"},
        StartupCase{"InternetExplorer", "r", "1", "0", 1, 1, 0, "r", "1", "0"},
        StartupCase{"BrowserTwo", "r", "2", "0", 1, 2, 0, "r", "2", "0"},
        StartupCase{"BrowserGarbage", "r", "abc", "0", 1, 0, 0, "r", "abc", "0"},
        StartupCase{"BrowserLineEnd", "r", " 1\n", "0", 1, 1, 0, "r", " 1\n", "0"},
        StartupCase{"BrowserHuge", "r", "99999999999999999999", "0", 1, INT_MAX, 0, "r", "99999999999999999999", "0"},
        StartupCase{"BrowserHugeNegative", "r", "-99999999999", "0", 1, INT_MIN, 0, "r", "-99999999999", "0"},
        StartupCase{"RemoveRepeats", "r", "0", "1", 1, 0, 1, "r", "0", "1"},
        StartupCase{"RepeatsFive", "r", "0", "5", 1, 0, 5, "r", "0", "5"},
        StartupCase{"RepeatsGarbage", "r", "0", "abc", 1, 0, 0, "r", "0", "abc"},
        StartupCase{"RepeatsBinary", "r", "0", "\x01\xff", 1, 0, 0, "r", "0", "\x01\xff"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first line counts, without its line end. The name of a file is then appended as it
// stands, so "/srv/my" gives "/srv/myout.html".
TEST_F(AppTest, DataDirectoryFromSettTxt) {
  struct Case {
    std::string content;
    std::string dataDir;
  };
  // clang-format off
  const Case cases[] = {
      {"", ""},
      {"/srv/data/", "/srv/data/"},
      {"/srv/data/\n", "/srv/data/"},        // an editor's line end
      {"/srv/data/\r\n", "/srv/data/"},
      {"/srv/data/\nsecond line", "/srv/data/"},
      {"/srv/my", "/srv/my"},                // a prefix, not a folder
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteFile(dir / "sett.txt", c.content);
    // Each case starts from reset variables, so a directory left by the case before cannot pass
    // for the one just read.
    Restart(false);
    EXPECT_EQ(DataDir, c.dataDir);
    EXPECT_EQ(DataDirLength, static_cast<int>(c.dataDir.size()));
    EXPECT_EQ(DataPath("out.html"), c.dataDir + "out.html");
    // An empty "sett.txt" still counts as a choice made: no dialog asks for the folder.
    EXPECT_TRUE(platform.dialogsShown.empty());
  }
}

// The directory and its length are set by hand and must agree. The result has 5001 + 10
// characters, and none may be cut off.
TEST_F(AppTest, DataPathComposesLongPathsWhole) {
  DataDir = std::string(5000, 'd') + "/";
  DataDirLength = static_cast<std::int32_t>(DataDir.size());
  EXPECT_EQ(DataPath("indata.txt"), DataDir + "indata.txt");
}

// The commands write the language and preference files where start-up reads
// them, so a choice survives a restart even when the data directory is
// another folder.
TEST_F(AppTest, ChoicesSurviveARestartWithAnotherDataDirectory) {
  // A second folder holds the data, while "sett.txt" and the preference files belong in the
  // working folder.
  TempDir data;
  WriteFile(dir / "sett.txt", data.Path() + "/");
  TForm1& form = Start(false);
  form.Click("Button9");
  form.Click("N26");
  form.Click("RR");
  EXPECT_EQ(ReadFile(dir / "set.txt"), "e");
  EXPECT_EQ(ReadFile(dir / "setr.txt"), "1");
  EXPECT_EQ(ReadFile(dir / "setb.txt"), "1");
  EXPECT_FALSE(Exists(data / "set.txt"));

  // The restart resets the variables, so the values checked below can only have come from the
  // files.
  Restart(false);
  EXPECT_EQ(InterfaceLanguage, 2);
  EXPECT_EQ(RemoveRepeats, 1);
  EXPECT_EQ(BrowserChoice, 1);
}

// The chosen-file dialog opens in the folder of the last source chosen,
// kept in the settings folder (not the data directory) across a restart;
// at first, and once that folder is gone, in the person's documents folder.
TEST_F(AppTest, TheChosenFileDialogOpensWhereTheLastSourceWas) {
  TempDir data, sources;
  WriteFile(dir / "sett.txt", data.Path() + "/");
  const std::string pages = sources / "pages";
  std::filesystem::create_directory(pages);
  WriteFile(pages + "/page.htm", "http://a.example/\n");
  Start(false);
  platform.Confirm(pages + "/page.htm");
  // The window is reached through Form1 each time, because Restart() makes a new one and a
  // reference from the first start would no longer hold.
  Form1->Click("Button7");
  ASSERT_EQ(platform.dialogsShown.size(), 1u);
  EXPECT_EQ(platform.dialogsShown[0].initialDir, platform.documentsFolder);
  EXPECT_EQ(platform.launches.size(), 1u);

  Restart(false);
  // The dialog needs a scripted answer; cancelling is enough, since only the folder it opened in
  // matters here.
  platform.Cancel();
  Form1->Click("Button6");
  ASSERT_EQ(platform.dialogsShown.size(), 1u);
  EXPECT_EQ(platform.dialogsShown[0].initialDir, pages);
  EXPECT_FALSE(Exists(data / "setf.txt"));

  // The folder goes while the program runs, so this shows that its existence is checked when the
  // dialog opens and not only at start-up.
  std::filesystem::remove_all(pages);
  platform.Cancel();
  Form1->Click("N10");
  EXPECT_EQ(platform.dialogsShown.back().initialDir, platform.documentsFolder);
}

TEST_F(AppTest, ASettingThatCannotBeWrittenStillTakesEffectAndIsReported) {
  TForm1& form = Start();
  // A folder in the place of the file makes every write fail.
  std::filesystem::remove(dir / "setr.txt");
  // The old file is removed first, since a folder cannot be created under a name that is taken.
  std::filesystem::create_directory(dir / "setr.txt");
  form.Click("N26");
  // The choice holds for this session, in the variable and in the check mark, although it could
  // not be stored.
  EXPECT_EQ(RemoveRepeats, 1);
  EXPECT_TRUE(form["N26"].Checked());
  ASSERT_EQ(platform.boxes.size(), 1u);
  // The file named as the program spells its path (with '\' between folder and name on Windows).
  EXPECT_NE(platform.boxes[0].text.find(JoinPath(dir.Path(), "setr.txt")), std::string::npos) << platform.boxes[0].text;
  // The reason in the interface's language.
  EXPECT_NE(platform.boxes[0].text.find("Это каталог"), std::string::npos) << platform.boxes[0].text;
  EXPECT_EQ(platform.boxes[0].caption, ApplicationTitle());
}

TEST_F(AppTest, WindowAsDescribed) {
  TForm1& form = Start();
  EXPECT_EQ(form.Caption(), "Brindlemark v1.0");
  EXPECT_EQ(form["Edit1"].Text(), "");
  EXPECT_EQ(form["Edit1"].MaxLength(), 500);
  EXPECT_FALSE(form["Edit2"].Visible());
  EXPECT_EQ(QueryStatus, 33);
  for (const char* n : {"Button8", "Button9", "Edit1", "Bevel1", "Bevel2", "Bevel3", "Bevel4", "Bevel5"})
    EXPECT_TRUE(form[n].Visible()) << n;
  // Every handler the descriptions name is bound.
  for (Form* f : {static_cast<Form*>(Form1), static_cast<Form*>(AboutBox), static_cast<Form*>(AboutBox1)})
    for (const auto& c : f->Components()) {
      // A component is either a control or a menu item, and Control() is null for the latter. An
      // empty handler name means that a click is bound to nothing.
      const char* handler = c->Control() ? c->Control()->onClick : c->MenuItem()->onClick;
      if (*handler) {
        EXPECT_TRUE(f->HasHandler(handler)) << handler;
      }
    }
  // The menu item named No is captioned "Yes", and the other way round.
  EXPECT_EQ(form["No"].Caption(), "Yes");
  EXPECT_EQ(form["Yes"].Caption(), "No");
  // Typing stops at 500 characters, Cyrillic ones counted as one each.
  std::string cyrillic;
  // Each of these letters takes two bytes in UTF-8, so a limit counted in bytes would stop at 250
  // of them instead of 500.
  for (int i = 0; i < 600; ++i) cyrillic += "ж";
  form["Edit1"].SetText(cyrillic);
  EXPECT_EQ(Utf8Length(form["Edit1"].Text()), 500u);
}

TEST_F(AppTest, ExitItemsCloseTheWindow) {
  TForm1& form = Start();
  form.Click("N4");
  form.Click("Exit1");
  // The scripted platform only records a close, so the window is still there for the second click
  // and appears twice.
  EXPECT_EQ(platform.closed, (std::vector<const Form*>{&form, &form}));
}

TEST_F(AppTest, AnExceptionInACommandIsShownAndTheProgramGoesOn) {
  Start();
  // A window built from the main window's description, with its Button1 handler replaced by one
  // that throws. Start() has to come first, as Form1 supplies that description.
  struct Throwing : Form {
    Throwing() : Form(Form1->Desc()) {
      Bind("Button1Click", [](Component&) { throw std::runtime_error("boom"); });
    }
  } throwing;
  // The click goes through the platform, which catches what the handler throws and records its
  // text.
  platform.ClickOnScreen(throwing, "Button1");
  EXPECT_EQ(platform.exceptions, std::vector<std::string>{"boom"});
}

}  // namespace
