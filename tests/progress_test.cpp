// Batch commands with their progress window, through the scripted platform:
// the texts in the interface language, the stages with the sizes of what
// they read, and Cancel, after which nothing is opened or shown.
#include "support/app_fixture.h"

namespace {

TEST_F(AppTest, AFinishedRunShowsItsStagesAndItsFile) {
  const std::string source = "http://a.example/\nhttp://a.example/\nhttp://b.example/\n";
  WriteFile(dir / "indata.txt", source);
  WriteFile(dir / "setr.txt", "1");
  WriteFile(dir / "set.txt", "e");
  TForm1& form = Start();
  form.Click("Button11");  // Count TIC

  ASSERT_EQ(platform.progressRuns.size(), 1u);
  const auto& run = platform.progressRuns[0];
  EXPECT_EQ(run.texts.caption, "Count TIC");
  EXPECT_EQ(run.texts.cancel, "Cancel");
  ASSERT_EQ(run.stages.size(), 2u);
  EXPECT_EQ(run.stages[0].text, "Reading the file\nindata.txt");
  EXPECT_EQ(run.stages[0].total, source.size());
  EXPECT_EQ(run.stages[0].done, source.size());
  EXPECT_EQ(run.stages[1].text, "Removing repeated names\noutdata.txt");
  // The removal's stage goes from 0 to the bytes of the distinct names,
  // each with its line end.
  EXPECT_EQ(run.stages[1].total, std::string("a.example\nb.example\n").size());
  EXPECT_EQ(run.stages[1].done, run.stages[1].total);
  EXPECT_FALSE(run.cancelled);
  ASSERT_EQ(platform.launches.size(), 1u);
  EXPECT_EQ(platform.launches[0].target, dir / "oud.html");
}

TEST_F(AppTest, CancelOpensAndShowsNothing) {
  // clang-format off
  const struct {
    const char* name;
    const char* control;
    int stage, call;
  } cases[] = {
      {"at the start", "Button5", 0, 1},
      {"in the middle", "Button4", 0, 2},
      {"during the removal", "Button5", 1, 1},
      {"in the middle of the removal", "Button4", 1, 2},
      {"a chosen file", "Button7", 0, 2},
  };
  // clang-format on
  // Sources of several blocks, so that a run reports more than once.
  std::string data, chosen;
  for (int i = 0; i < 100000; ++i) {
    data += "http://a.example/ http://b.example/\n";
    chosen += "http://c.example/\n";
  }
  WriteFile(dir / "indata.txt", data);
  WriteFile(dir / "chosen.htm", chosen);
  WriteFile(dir / "setr.txt", "1");
  TForm1& form = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.Forget();
    platform.cancelAt = {c.stage, c.call};
    if (std::string(c.control) == "Button7") platform.Confirm(dir / "chosen.htm");
    form.Click(c.control);
    ASSERT_EQ(platform.progressRuns.size(), 1u);
    const auto& run = platform.progressRuns[0];
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(run.stages.size(), static_cast<std::size_t>(c.stage + 1));
    EXPECT_EQ(run.texts.caption, std::string(c.control) == "Button4" ? "Извлечь WWW адреса" : "Определить ТИЦ");
    EXPECT_EQ(run.texts.cancel, "Отмена");
    EXPECT_EQ(run.stages[0].text,
              std::string("Чтение файла\n") + (std::string(c.control) == "Button7" ? "chosen.htm" : "indata.txt"));
    EXPECT_TRUE(platform.launches.empty());
    EXPECT_TRUE(platform.boxes.empty());
  }
  // The next run goes to its end.
  platform.Forget();
  platform.cancelAt = {};
  form.Click("Button5");
  EXPECT_EQ(platform.launches.size(), 1u);
}

// A data directory relative to the working folder, even one that reads
// like an option, reaches the launched programs as a whole path.
TEST_F(AppTest, FilesAreOpenedByTheirWholePath) {
  for (const std::string relative : {"data/", "--new-window=x/", ""}) {
    SCOPED_TRACE(relative);
    if (!relative.empty()) std::filesystem::create_directories(dir / relative);
    WriteFile(dir / (relative + "indata.txt"), "http://a.example/\n");
    WriteFile(dir / "sett.txt", relative);
    TForm1& form = Restart();
    form.Click("Button3");
    form.Click("Button4");
    form.Click("Button5");
    ASSERT_EQ(platform.launches.size(), 3u);
    EXPECT_EQ(platform.launches[0].target, dir / (relative + "indata.txt"));
    EXPECT_EQ(platform.launches[1].target, dir / (relative + "outdata.txt"));
    EXPECT_EQ(platform.launches[2].target, dir / (relative + "out.html"));
  }
}

}  // namespace
