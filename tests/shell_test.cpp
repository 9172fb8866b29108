// Where the files come from: files given at start or handed over by a later
// start, the data folder changed from the menu and opened, and the
// desktop's language at the first start.
#include <cstdlib>

#include "platform/native_file.h"
#include "support/app_fixture.h"

namespace {

// The line end of the name list on this system.
#ifdef _WIN32
#define EOL "\r\n"
#else
#define EOL "\n"
#endif

TEST(DesktopLanguage, RussianOnlyForTheRussianLanguage) {
  struct Case {
    const char* name;
    bool russian;
  };
  const Case cases[] = {{"ru_RU.UTF-8", true}, {"ru_UA.UTF-8", true},  {"ru_RU", true},
                        {"ru", true},          {"ru-RU", true},        {"RU_ru.utf8", true},
                        {"ru_RU@latin", true}, {"en_US.UTF-8", false}, {"de_DE.UTF-8", false},
                        {"C", false},          {"C.UTF-8", false},     {"POSIX", false},
                        {"", false},           {"r", false},           {"rw_RW.UTF-8", false},
                        {"run", false}};
  for (const Case& c : cases) EXPECT_EQ(IsRussianLanguage(c.name), c.russian) << c.name;
}

#ifndef _WIN32
// LC_ALL, then LC_MESSAGES, then LANG: the first that is set and not empty.
TEST(DesktopLanguage, TheFirstVariableSetCounts) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {{nullptr, nullptr, "ru_RU.UTF-8", "ru_RU.UTF-8"},
                        {"en_US.UTF-8", nullptr, "ru_RU.UTF-8", "en_US.UTF-8"},
                        {nullptr, "de_DE.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8"},
                        {"ru_UA.UTF-8", "en_US.UTF-8", "C", "ru_UA.UTF-8"},
                        {"", "", "C", "C"},
                        {nullptr, nullptr, nullptr, ""}};
  const auto set = [](const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  };
  const std::optional<std::string> kept[] = {native::Environment("LC_ALL"), native::Environment("LC_MESSAGES"),
                                             native::Environment("LANG")};
  for (const Case& c : cases) {
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANG", c.lang);
    EXPECT_EQ(native::DesktopLanguage(), c.expected);
  }
  set("LC_ALL", kept[0] ? kept[0]->c_str() : nullptr);
  set("LC_MESSAGES", kept[1] ? kept[1]->c_str() : nullptr);
  set("LANG", kept[2] ? kept[2]->c_str() : nullptr);
}
#endif

// Without "set.txt", the desktop's language: Russian on a Russian desktop,
// English on any other; "set.txt" keeps it, and a kept one wins.
TEST_F(AppTest, TheFirstStartSpeaksTheDesktopsLanguage) {
  struct Case {
    const char* desktop;
    const char* setTxt;  // null: none
    bool russian;
  };
  const Case cases[] = {{"ru_RU.UTF-8", nullptr, true},  {"ru_UA.UTF-8", nullptr, true},
                        {"en_US.UTF-8", nullptr, false}, {"de_DE.UTF-8", nullptr, false},
                        {"C", nullptr, false},           {"", nullptr, false},
                        {"en_US.UTF-8", "r", true},      {"ru_RU.UTF-8", "e", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    std::filesystem::remove(dir / "set.txt");
    if (c.setTxt) WriteFile(dir / "set.txt", c.setTxt);
    platform.desktopLanguage = c.desktop;
    TForm1& form = Restart();
    EXPECT_EQ(InterfaceLanguage, c.russian ? kRussian : kEnglish);
    EXPECT_EQ(form["eee"].Visible(), c.russian);
    EXPECT_EQ(form["File1"].Visible(), !c.russian);
    EXPECT_EQ(form["N22"].Checked(), c.russian);
    EXPECT_EQ(form["English1"].Checked(), !c.russian);
    EXPECT_EQ(ReadFile(dir / "set.txt"), c.russian ? "r" : "e");
  }
}

// The first start itself on an English desktop: English, marked as such,
// and the dialog opens in the documents folder, naming the folder it shows.
TEST_F(AppTest, AFirstStartOnAnEnglishDesktop) {
  platform.desktopLanguage = "en_US.UTF-8";
  platform.documentsFolder = dir.Path();
  platform.Confirm(dir / "indata.txt");
  TForm1& form = Start(false);
  ASSERT_EQ(platform.dialogsShown.size(), 1u);
  EXPECT_EQ(platform.dialogsShown[0].initialDir, dir.Path());
  ASSERT_TRUE(platform.dialogsShown[0].title);
  EXPECT_EQ(platform.dialogsShown[0].title("/home/someone/Documents"), "Data folder: /home/someone/Documents");
  EXPECT_EQ(ReadFile(dir / "set.txt"), "e");
  EXPECT_TRUE(form["English1"].Checked());
  EXPECT_FALSE(form["Russian1"].Checked());
}

TEST_F(AppTest, DataFolderChoosesTheDataFileAgainAndCancelKeepsTheFolder) {
  TForm1& form = Start();
  const std::string before = ReadFile(dir / "sett.txt");
  const std::string keyBefore = platform.takenKey;
  ASSERT_FALSE(keyBefore.empty());
  std::filesystem::create_directory(dir / "other");

  // Cancel: nothing changes. In English, then in Russian.
  form.ApplyEnglishInterface();
  for (const char* item : {"Datafolder1", "N40"}) {
    SCOPED_TRACE(item);
    platform.Forget();
    platform.Cancel();
    form.Click(item);
    ASSERT_EQ(platform.dialogsShown.size(), 1u);
    // It opens in the data directory, and names the folder it shows.
    EXPECT_EQ(platform.dialogsShown[0].initialDir, dir.Path());
    EXPECT_EQ(platform.dialogsShown[0].title("/x"),
              std::string(item[0] == 'N' ? "Каталог данных: /x" : "Data folder: /x"));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(ReadFile(dir / "sett.txt"), before);
    EXPECT_EQ(DataPath("indata.txt"), dir.Path() + "/indata.txt");
    if (item[0] == 'D') form.ApplyRussianInterface();
  }
  // A wrong choice, then Cancel: nothing changes either.
  platform.Forget();
  platform.Confirm(dir / "other/notes.txt");
  platform.Cancel();
  form.Click("N40");
  EXPECT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(ReadFile(dir / "sett.txt"), before);
  EXPECT_EQ(platform.takenKey, keyBefore);

  // A choice: the new folder from now on, and at the next start.
  platform.Forget();
  platform.Confirm(dir / "other/indata.txt");
  form.Click("N40");
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(ReadFile(dir / "sett.txt"), dir.Path() + "/other/");
  EXPECT_TRUE(Exists(dir / "other/indata.txt"));
  EXPECT_EQ(DataPath("indata.txt"), dir.Path() + "/other/indata.txt");
  EXPECT_EQ(platform.takenKey, HandOverKey(dir / "other"));
  EXPECT_NE(platform.takenKey, keyBefore);
  Restart();
  EXPECT_EQ(DataPath("out.html"), dir.Path() + "/other/out.html");
}

TEST_F(AppTest, OpenDataFolderShowsTheFolderInTheFileManager) {
  TForm1& form = Start();
  for (const char* item : {"Opendatafolder1", "N41"}) {
    platform.Forget();
    form.Click(item);
    ASSERT_EQ(platform.launches.size(), 1u) << item;
    EXPECT_EQ(platform.launches[0], (ScriptedPlatform::Launch{true, &form, "", dir.Path()})) << item;
  }
}

TEST_F(AppTest, TheKeyIsTheSameForEverySpellingOfAFolder) {
  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(dir / "b");
  EXPECT_EQ(HandOverKey(dir / "a"), HandOverKey(dir / "b/../a"));
  EXPECT_EQ(HandOverKey(dir / "a"), HandOverKey(dir / "a/."));
  EXPECT_NE(HandOverKey(dir / "a"), HandOverKey(dir / "b"));
}

// Files given at start run "Count TIC" once the window shows, as a drop:
// several read as one source, a missing one named in a warning.
TEST_F(AppTest, FilesGivenAtStartRunAsADrop) {
  WriteFile(dir / "one.html", "<a href=\"http://one.example/\">1</a>\n");
  WriteFile(dir / "two.txt", "http://two.example/x");
  WriteFile(dir / "sett.txt", dir.Path() + "/");
  ASSERT_TRUE(StartUp({dir / "one.html", dir / "two.txt"}));
  ASSERT_EQ(platform.handed.size(), 1u);
  EXPECT_EQ(platform.handed[0].first, HandOverKey(dir.Path()));
  EXPECT_TRUE(platform.launches.empty());
  platform.RunLater();
  EXPECT_EQ(ReadFile(dir / "outdata.txt"), "one.example" EOL "two.example" EOL);
  ASSERT_EQ(platform.launches.size(), 1u);
  EXPECT_EQ(platform.launches[0].target, dir.Path() + "/out.html");
  EXPECT_EQ(platform.takenKey, HandOverKey(dir.Path()));

  // A missing file names itself, and nothing is replaced.
  ResetProgramState();
  platform.Forget();
  platform.handed.clear();
  ASSERT_TRUE(StartUp({dir / "one.html", dir / "gone.txt"}));
  platform.RunLater();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_NE(platform.boxes[0].text.find(dir / "gone.txt"), std::string::npos) << platform.boxes[0].text;
  EXPECT_EQ(ReadFile(dir / "outdata.txt"), "one.example" EOL "two.example" EOL);
}

// A window of the same data directory takes them (this start ends), or is
// busy (this start says so and ends).
TEST_F(AppTest, FilesGivenToASecondStartGoToTheRunningWindow) {
  WriteFile(dir / "sett.txt", dir.Path() + "/");
  for (bool taken : {true, false}) {
    SCOPED_TRACE(taken);
    ResetProgramState();
    platform.Forget();
    platform.handed.clear();
    platform.handAnswer = taken;
    EXPECT_FALSE(StartUp({dir / "one.html"}));
    ASSERT_EQ(platform.handed.size(), 1u);
    EXPECT_EQ(platform.handed[0].second, std::vector<std::string>{dir / "one.html"});
    EXPECT_TRUE(platform.later.empty());
    EXPECT_FALSE(Exists(dir / "outdata.txt"));
    if (taken) {
      EXPECT_TRUE(platform.boxes.empty());
    } else {
      ASSERT_EQ(platform.boxes.size(), 1u);
      EXPECT_NE(platform.boxes[0].text.find("другой запуск записывает"), std::string::npos);
      EXPECT_NE(platform.boxes[0].text.find(dir.Path()), std::string::npos);
    }
  }
  // Without files, nothing is handed over: a second window starts.
  ResetProgramState();
  platform.handed.clear();
  EXPECT_TRUE(StartUp());
  EXPECT_TRUE(platform.handed.empty());
}

// Files handed over by a later start: taken while no command runs, and run
// afterwards as a drop.
TEST_F(AppTest, HandedFilesRunAsADrop) {
  WriteFile(dir / "one.html", "http://one.example/");
  Start();
  ASSERT_TRUE(platform.taker);
  EXPECT_FALSE(platform.taker({}));
  EXPECT_TRUE(platform.taker({dir / "one.html"}));
  EXPECT_FALSE(Exists(dir / "outdata.txt"));
  platform.RunLater();
  EXPECT_EQ(ReadFile(dir / "outdata.txt"), "one.example" EOL);
}

}  // namespace
