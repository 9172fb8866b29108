// The first start: the data file is chosen in a dialog until its name ends
// in "indata.txt".
#include "support/app_fixture.h"

namespace {

const char* kFirstStartCaption =
    "Adjustment of the program at the first start / Настройка программы при первом запуске";
const char* kWrongCaption = "Choice wrong !  //   Выбор неправильный !";

TEST_F(AppTest, FirstStartDialogLoop) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // relative to the folder
    std::string dataDirSuffix;         // DataDir is the folder + this
    std::size_t wrongChoices;
  };
  // clang-format off
  const Case cases[] = {
      {"confirmed at once", {"indata.txt"}, "/", 0},
      {"capital letter", {"Indata.txt", "INDATA.TXT", "indata.txt"}, "/", 2},
      {"a prefix before the name", {"myindata.txt"}, "/my", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "set.txt", "e");
    for (const auto& a : c.answers) platform.Confirm(dir / a);
    TForm1& form = Start(false);

    ASSERT_EQ(platform.boxes.size(), 1 + c.wrongChoices);
    EXPECT_EQ(platform.boxes[0].caption, kFirstStartCaption);
    EXPECT_EQ(platform.boxes[0].text,
              "Choose, please, the data file of the program -- indata.txt --  //  "
              "Выберите, пожалуйста, файл данных программы -- indata.txt --");
    for (std::size_t i = 1; i < platform.boxes.size(); ++i) {
      EXPECT_EQ(platform.boxes[i].caption, kWrongCaption);
      EXPECT_EQ(platform.boxes[i].text,
                "Choose, please, the data file of the program -- indata.txt --  //  "
                "Пожалуйста, выберите  -- indata.txt -- файл данных программы");
    }
    // Every dialog opens with "indata" preset and the text-file filter.
    ASSERT_EQ(platform.dialogsShown.size(), c.answers.size());
    for (const OpenDialog& shown : platform.dialogsShown) {
      EXPECT_EQ(shown.fileName, "indata");
      EXPECT_EQ(shown.defaultExt, "txt");
    }

    const std::string expected = dir.Path() + c.dataDirSuffix;
    EXPECT_EQ(DataDir, expected);
    EXPECT_EQ(ReadFile(dir / "sett.txt"), expected);
    // The chosen data file exists now, so that opening it shows a file.
    EXPECT_EQ(ReadFile(DataPath("indata.txt")), "");
    // The Russian items are checked whatever language is shown.
    EXPECT_EQ(InterfaceLanguage, 2);
    EXPECT_TRUE(form["File1"].Visible());
    EXPECT_TRUE(form["N22"].Checked());
    EXPECT_TRUE(form["Russian1"].Checked());
    EXPECT_FALSE(form["N23"].Checked());
    EXPECT_FALSE(form["English1"].Checked());
    // The next case starts in an empty folder, as a new user does.
    ResetProgramState();
    platform.Forget();
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove_all(entry.path());
  }
}

// A name typed into a folder that does not exist: a warning in both
// languages naming the folder, and the dialog again.
TEST_F(AppTest, FirstStartRefusesAFolderThatDoesNotExist) {
  const std::string missing = dir / "no such folder/";
  platform.Confirm(missing + "indata.txt");
  platform.Confirm(missing + "indata.txt");
  platform.Confirm(dir / "indata.txt");
  Start(false);
  ASSERT_EQ(platform.boxes.size(), 3u);
  for (std::size_t i : {1, 2}) {
    EXPECT_EQ(platform.boxes[i].caption, kWrongCaption);
    EXPECT_EQ(platform.boxes[i].text, "The folder of the data file does not exist or cannot be written:  " + missing +
                                          "  //  Папка файла данных не существует или закрыта для записи:  " + missing);
  }
  ASSERT_EQ(platform.dialogsShown.size(), 3u);
  EXPECT_EQ(platform.dialogsShown[2].fileName, "indata");
  EXPECT_EQ(DataDir, dir.Path() + "/");
  EXPECT_FALSE(Exists(missing));
}

// A cancel in the dialog, at once or after a refused choice, leaves the
// first start: no window, no settings file but the language's, and the next
// start asks again.
TEST_F(AppTest, FirstStartCanBeLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> confirmed;  // before the cancel
    std::size_t boxes;                   // the first start's, then one a refusal
  };
  // clang-format off
  const Case cases[] = {
      {"cancel at once", {}, 1},
      {"a wrong name, then cancel", {"data.txt"}, 2},
      {"a folder that does not exist, then cancel", {"no such folder/indata.txt"}, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& a : c.confirmed) platform.Confirm(dir / a);
    platform.Cancel();
    EXPECT_FALSE(StartUp());
    EXPECT_EQ(platform.boxes.size(), c.boxes);
    EXPECT_EQ(platform.dialogsShown.size(), c.confirmed.size() + 1);
    EXPECT_TRUE(platform.answers.empty());
    EXPECT_TRUE(platform.modals.empty());
    EXPECT_EQ(AboutBox, nullptr);
    EXPECT_EQ(DataDir, "");
    for (const char* file : {"sett.txt", "setb.txt", "setr.txt", "indata.txt"})
      EXPECT_FALSE(Exists(dir / file)) << file;

    // The next start asks again.
    platform.Confirm(dir / "indata.txt");
    Restart(false);
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_EQ(platform.boxes[0].caption, kFirstStartCaption);
    EXPECT_EQ(ReadFile(dir / "sett.txt"), dir.Path() + "/");
    ResetProgramState();
    platform.Forget();
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove_all(entry.path());
  }
}

TEST_F(AppTest, FirstStartKeepsAnExistingDataFile) {
  WriteFile(dir / "indata.txt", "http://kept.example/\n");
  platform.Confirm(dir / "indata.txt");
  Start(false);
  EXPECT_EQ(ReadFile(dir / "indata.txt"), "http://kept.example/\n");
}

// A data file in the root folder gives a data directory of one character.
// (Only the path is worked out here: a test writes nothing outside its own
// folder, and the first start creates a missing data file.)
TEST_F(AppTest, DataFileInTheRootFolder) {
  EXPECT_EQ(DataDirOfChosenFile("/indata.txt"), "/");
  DataDir = DataDirOfChosenFile("/indata.txt");
  DataDirLength = static_cast<std::int32_t>(DataDir.size());
  EXPECT_EQ(DataPath("out.html"), "/out.html");
}

}  // namespace
