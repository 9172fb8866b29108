// The interface language and preference commands.
#include <cerrno>

#include "platform/native_file.h"
#include "report/changes_report.h"
#include "support/app_fixture.h"

namespace {

const char* kRussianSet[] = {"eee",     "N18",     "N5",      "Label3",  "Label4",  "Button1",
                             "Button2", "Button3", "Button4", "Button5", "Button6", "Button7"};
const char* kEnglishSet[] = {"File1",    "ss",       "Help1",    "Label1",   "Label2",   "Button10",
                             "Button11", "Button12", "Button13", "Button14", "Button15", "Button16"};

TEST_F(AppTest, EachLanguageCommandSwitchesEverything) {
  struct Case {
    const char* item;
    bool russian;
  };
  const Case cases[] = {{"Button8", true},  {"N22", true},  {"Russian1", true},
                        {"Button9", false}, {"N23", false}, {"English1", false}};
  TForm1& form = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Start from the other language, and also from the same one: both rewrite the file.
    for (bool fromOther : {true, false}) {
      if (fromOther == c.russian) form.ApplyEnglishInterface();
      else form.ApplyRussianInterface();
      std::filesystem::remove(dir / "set.txt");
      form.Click(c.item);
      for (const char* n : kRussianSet) EXPECT_EQ(form[n].Visible(), c.russian) << n;
      for (const char* n : kEnglishSet) EXPECT_EQ(form[n].Visible(), !c.russian) << n;
      EXPECT_TRUE(form["Button8"].Visible());
      EXPECT_TRUE(form["Button9"].Visible());
      EXPECT_FALSE(form["Edit2"].Visible());
      EXPECT_EQ(form["Russian1"].Checked(), c.russian);
      EXPECT_EQ(form["N22"].Checked(), c.russian);
      EXPECT_EQ(form["English1"].Checked(), !c.russian);
      EXPECT_EQ(form["N23"].Checked(), !c.russian);
      EXPECT_EQ(InterfaceLanguage, c.russian ? 1 : 2);
      EXPECT_EQ(ReadFile(dir / "set.txt"), c.russian ? "r" : "e");
    }
  }
}

TEST_F(AppTest, PreferenceCommandsKeepBothMenusInStep) {
  struct Case {
    const char* item;
    const char* file;
    const char* content;
    std::int32_t* variable;
    std::int32_t value;
    std::vector<const char*> checked, unchecked;
  };
  // clang-format off
  const Case cases[] = {
      {"RR", "setb.txt", "1", &BrowserChoice, 1, {"RR", "SS4"}, {"N20", "SS5"}},
      {"SS4", "setb.txt", "1", &BrowserChoice, 1, {"RR", "SS4"}, {"N20", "SS5"}},
      {"N20", "setb.txt", "0", &BrowserChoice, 0, {"N20", "SS5"}, {"RR", "SS4"}},
      {"SS5", "setb.txt", "0", &BrowserChoice, 0, {"N20", "SS5"}, {"RR", "SS4"}},
      {"No", "setr.txt", "0", &RemoveRepeats, 0, {"N25", "No"}, {"N26", "Yes"}},
      {"N25", "setr.txt", "0", &RemoveRepeats, 0, {"N25", "No"}, {"N26", "Yes"}},
      {"Yes", "setr.txt", "1", &RemoveRepeats, 1, {"N26", "Yes"}, {"N25", "No"}},
      {"N26", "setr.txt", "1", &RemoveRepeats, 1, {"N26", "Yes"}, {"N25", "No"}},
  };
  // clang-format on
  WriteFile(dir / "setb.txt", "7");
  WriteFile(dir / "setr.txt", "5");
  TForm1& form = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    for (int twice = 0; twice < 2; ++twice) {
      form.Click(c.item);
      EXPECT_EQ(*c.variable, c.value);
      EXPECT_EQ(ReadFile(dir / c.file), c.content);
      for (const char* n : c.checked) EXPECT_TRUE(form[n].Checked()) << n;
      for (const char* n : c.unchecked) EXPECT_FALSE(form[n].Checked()) << n;
    }
  }
}

// Each key belongs to one Russian and one English item; only the item of
// the language shown takes it, so a key runs its command once.
TEST_F(AppTest, ShortcutKeysReachTheShownLanguageOnly) {
  // clang-format off
  const std::pair<const char*, std::pair<const char*, const char*>> keys[] = {
      {"Ctrl+O", {"N1", "Clipboard1"}},   {"Ctrl+A", {"N2", "Inputstring1"}},
      {"Ctrl+I", {"afq1", "Inputdatafile1"}}, {"Ctrl+W", {"WWW1", "Etr1"}},
      {"Ctrl+T", {"N8", "CountTIC1"}},    {"Ctrl+X", {"WWW2", "EtractWWWaddresses1"}},
      {"Ctrl+Z", {"N10", "CountTIC2"}},
  };
  // clang-format on
  TForm1& form = Start();
  for (bool russian : {true, false}) {
    if (russian) form.ApplyRussianInterface();
    else form.ApplyEnglishInterface();
    for (const auto& [key, items] : keys) {
      Component* target = form.ShortcutTarget(key);
      ASSERT_NE(target, nullptr) << key;
      EXPECT_EQ(target->Name(), russian ? items.first : items.second) << key;
    }
    EXPECT_EQ(form.ShortcutTarget("Ctrl+Q"), nullptr);
  }
}

// A default handler that starts and then ends with a failure status
// (xdg-open finding no program for a file): a warning in the language shown
// when it ends, naming the file or address, the status and what it means.
TEST_F(AppTest, AnOpeningThatFailsLaterIsReportedInTheInterfaceLanguage) {
  // clang-format off
  const struct {
    const char* control;   // opens something with the default handler
    bool russianAtEnd;
    int status;
    const char* text;      // <target>: what was to be opened
  } cases[] = {
      {"Inputdatafile1", false, 3,
       "Cannot open \"<target>\":\nxdg-open ended with status 3: no program was found to open it.\n\n"
       "Choose the program for files or addresses of this kind in the desktop's settings."},
      {"afq1", true, 4,
       "Не удалось открыть \"<target>\":\nxdg-open завершился с кодом 4: программа, которая его открывает, "
       "завершилась с ошибкой.\n\nВыберите программу для файлов или адресов этого типа в настройках рабочего "
       "стола."},
      {"HelponWEB1", true, 9,
       "Не удалось открыть \"<target>\":\nxdg-open завершился с кодом 9.\n\nВыберите программу для файлов или "
       "адресов этого типа в настройках рабочего стола."},
  };
  // clang-format on
  TForm1& form = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    platform.Forget();
    form.Click(c.control);
    ASSERT_EQ(platform.launches.size(), 1u);
    EXPECT_TRUE(platform.boxes.empty());
    form.Click(c.russianAtEnd ? "Button8" : "Button9");
    platform.EndLaunch(0, c.status);
    ASSERT_EQ(platform.boxes.size(), 1u);
    std::string expected = c.text;
    expected.replace(expected.find("<target>"), 8, platform.launches[0].target);
    EXPECT_EQ(platform.boxes[0].text, expected);
    EXPECT_EQ(platform.boxes[0].caption, ApplicationTitle());
  }
}

// The system's reasons in a warning: those a person meets in the language
// of the interface, any other in the system's words.
TEST(Reasons, InTheInterfaceLanguage) {
  // clang-format off
  const struct {
    int code;
    const char* russian;
    const char* english;
  } cases[] = {
      {ENOENT, "Нет такого файла или каталога", "No such file or directory"},
      {EACCES, "Отказано в доступе", "Permission denied"},
      {EPERM, "Отказано в доступе", "Operation not permitted"},
      {ENOSPC, "Нет места на устройстве", "No space left on device"},
      {native::kFileInUse, "Файл занят другой программой", "The file is in use by another program"},
      {native::kNotRegularFile, "это не обычный файл", "not a regular file"},
      {EROFS, "Файловая система доступна только для чтения", "Read-only file system"},
      {ENAMETOOLONG, "Слишком длинное имя файла", "File name too long"},
      {EISDIR, "Это каталог", "Is a directory"},
      {EMFILE, nullptr, nullptr},  // the system's words in both
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string system = native::ErrorText(c.code);
    EXPECT_EQ(ReasonText(kRussian, c.code), c.russian ? c.russian : system);
    EXPECT_EQ(ReasonText(kEnglish, c.code), c.english ? c.english : system);
    // A file's warning ends with it.
    const std::string warning = FileWarningText(kRussian, FileAction::Write, "/x/out.html", c.code);
    EXPECT_EQ(warning, "Не удалось записать файл\n/x/out.html\n\n" + ReasonText(kRussian, c.code));
  }
  // A program that cannot be started.
  EXPECT_EQ(LaunchWarningText(kRussian, {"x-www-browser", ENOENT, "No such file or directory", "/x/out.html"}),
            "Не удалось запустить \"x-www-browser\":\nНет такого файла или каталога\n\nУкажите запускаемый "
            "браузер в строке browser_program файла brindlemark.conf или выберите браузер \"Другой\" в меню "
            "\"Настройки\".");
}

// A number and its noun, in each language's form for the number; the
// changes report's English counts (brindlemark-batch's) the same as the window's.
TEST(CountedNouns, EachNumberTakesItsForm) {
  struct Case {
    std::uint64_t number;
    const char* address;  // Russian
    const char* name;
  };
  const Case cases[] = {{0, "адресов", "имён"},  {1, "адрес", "имя"},     {2, "адреса", "имени"},
                        {4, "адреса", "имени"},  {5, "адресов", "имён"},  {11, "адресов", "имён"},
                        {12, "адресов", "имён"}, {14, "адресов", "имён"}, {21, "адрес", "имя"},
                        {22, "адреса", "имени"}, {25, "адресов", "имён"}, {101, "адрес", "имя"},
                        {111, "адресов", "имён"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string n = std::to_string(c.number);
    EXPECT_EQ(Counted(kRussian, c.number, CountedNoun::Address), n + " " + c.address);
    EXPECT_EQ(Counted(kRussian, c.number, CountedNoun::Name), n + " " + c.name);
    const bool one = c.number == 1;
    EXPECT_EQ(Counted(kEnglish, c.number, CountedNoun::Address), n + (one ? " address" : " addresses"));
    EXPECT_EQ(Counted(kEnglish, c.number, CountedNoun::Name), n + (one ? " name" : " names"));
  }
  EXPECT_EQ(RunCountsText(kRussian, 22, 5), "22 адреса, 5 различных имён");
  EXPECT_EQ(RunCountsText(kRussian, 1, 1), "1 адрес, 1 различное имя");
}

}  // namespace
