// Several files chosen at once (in the dialog, or dropped on the window) are
// read in turn as one source: the files that a run of them writes are those
// of one file that joins them, a line end put between two where the first
// lacks one.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_file.h"
#include "support/app_fixture.h"
#include "texts/interface_text.h"

namespace {

using SeveralSources = AppTest;

// The text as the program stores it: each LF as CR LF where line ends are so stored.
std::string AsStored(const std::string& text) {
  std::string stored;
  for (char ch : text) stored += ch == '\n' && native::kCrLfLineEnds ? std::string("\r\n") : std::string(1, ch);
  return stored;
}

// Every file of the folder, by name, with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

// The run's files, the staging file among them.
std::map<std::string, std::string> Outputs(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : {"outdata.txt", "o.txt", "out.html"}) files[name] = ReadFile(dir / name);
  return files;
}

TEST_F(SeveralSources, ReadAsOneFileWithEveryLineEnded) {
  const std::string limit(29999, 'x');  // a line that fills a read
  // clang-format off
  const struct {
    const char* what;
    std::vector<std::string> sources;
    std::string joined;  // one file that reads the same
    std::string names;   // the name list
  } cases[] = {
      {"LF", {"http://a.ru\n", "http://b.ru\n"}, "http://a.ru\nhttp://b.ru\n", "a.ru\nb.ru\n"},
      {"CR LF", {"http://a.ru\r\n", "http://b.ru\r\n"}, "http://a.ru\r\nhttp://b.ru\r\n", "a.ru\nb.ru\n"},
      {"no line end", {"http://a.ru", "http://b.ru"}, "http://a.ru\nhttp://b.ru", "a.ru\nb.ru\n"},
      {"no line end, three", {"http://a.ru", "x http://b.ru", "http://c.ru"},
       "http://a.ru\nx http://b.ru\nhttp://c.ru", "a.ru\nb.ru\nc.ru\n"},
      {"an empty file between", {"http://a.ru", "", "http://b.ru"}, "http://a.ru\nhttp://b.ru", "a.ru\nb.ru\n"},
      {"an empty file first", {"", "http://b.ru"}, "http://b.ru", "b.ru\n"},
      {"an empty file last", {"http://a.ru", ""}, "http://a.ru", "a.ru\n"},
      {"only a line end", {"http://a.ru", "\n", "http://b.ru"}, "http://a.ru\n\nhttp://b.ru", "a.ru\nb.ru\n"},
      {"only CR LF", {"\r\n", "http://b.ru"}, "\r\nhttp://b.ru", "b.ru\n"},
      {"a line of a whole read", {"http://a.ru " + limit.substr(12), "", "http://b.ru\n"},
       "http://a.ru " + limit.substr(12) + "\nhttp://b.ru\n", "a.ru\nb.ru\n"},
      {"a line one short of a read", {"http://a.ru " + limit.substr(13), "http://b.ru"},
       "http://a.ru " + limit.substr(13) + "\nhttp://b.ru", "a.ru\nb.ru\n"},
      {"a line one over a read", {"http://a.ru " + limit.substr(11), "http://b.ru"},
       "http://a.ru " + limit.substr(11) + "\nhttp://b.ru", "a.ru\nb.ru\n"},
  };
  // clang-format on
  TForm1& form = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      paths.push_back(dir / ("part" + std::to_string(i) + ".htm"));
      WriteFile(paths.back(), c.sources[i]);
    }
    WriteFile(dir / "joined.htm", c.joined);
    platform.Forget();
    platform.Confirm(dir / "joined.htm");
    form.Click("Button6");
    const auto expected = Outputs(dir);
    EXPECT_EQ(expected.at("outdata.txt"), AsStored(c.names));

    platform.Confirm(paths);
    form.Click("Button6");
    EXPECT_EQ(Outputs(dir), expected);
    ASSERT_EQ(platform.dialogsShown.size(), 2u);
    EXPECT_TRUE(platform.dialogsShown[1].multiSelect);
    ASSERT_EQ(platform.launches.size(), 2u);
    EXPECT_EQ(platform.launches[1].target, dir / "outdata.txt");
    EXPECT_TRUE(platform.boxes.empty());
  }
}

// The progress names the file being read, over one bar for them all.
TEST_F(SeveralSources, ProgressNamesEachFileOverOneBar) {
  TForm1& form = Start();
  form.ApplyEnglishInterface();
  WriteFile(dir / "a.htm", "http://a.ru\n");
  WriteFile(dir / "b.htm", "http://b.ru\nhttp://c.ru\n");
  platform.Confirm(std::vector<std::string>{dir / "a.htm", dir / "b.htm"});
  form.Click("Button7");
  ASSERT_EQ(platform.progressRuns.size(), 1u);
  const auto& stages = platform.progressRuns[0].stages;
  ASSERT_EQ(stages.size(), 2u);
  EXPECT_EQ(stages[0].text, "Reading file 1 of 2\na.htm");
  EXPECT_EQ(stages[1].text, "Reading file 2 of 2\nb.htm");
  EXPECT_EQ(SourcesStageText(kRussian, dir / "b.htm", 1, 2), "Чтение файла 2 из 2\nb.htm");
  for (const auto& stage : stages) EXPECT_EQ(stage.total, 36u);
  EXPECT_EQ(stages[1].done, 36u);
  EXPECT_EQ(ReadFile(dir / "outdata.txt"), AsStored("a.ru\nb.ru\nc.ru\n"));
  // One file keeps its text of before.
  platform.Forget();
  platform.Confirm(dir / "a.htm");
  form.Click("Button7");
  ASSERT_EQ(platform.progressRuns.size(), 1u);
  ASSERT_EQ(platform.progressRuns[0].stages.size(), 1u);
  EXPECT_EQ(platform.progressRuns[0].stages[0].text, SourceStageText(kEnglish, dir / "a.htm"));
}

// A file among them that is missing or cannot be read stops the run before
// anything is written, and the warning names it; from the dialog, a name of
// no file brings the dialog back.
TEST_F(SeveralSources, OneThatCannotBeReadStopsTheRun) {
  TForm1& form = Start();
  WriteFile(dir / "a.htm", "http://a.ru\n");
  WriteFile(dir / "b.htm", "http://b.ru\n");
  form.View()->DropFromScreen(form, {dir / "a.htm"});  // files to keep
  ASSERT_EQ(platform.launches.size(), 1u);
  std::filesystem::create_directory(dir / "folder");
  const auto before = FilesIn(dir.Path());
  // clang-format off
  const struct {
    const char* what;
    std::string bad;
    std::optional<FileError> error;  // when the same on every system
  } cases[] = {
      {"missing", dir / "gone.htm", FileError{FileAction::Open, dir / "gone.htm", ENOENT}},
      {"a folder", dir / "folder", std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform.Forget();
    form.View()->DropFromScreen(form, {dir / "a.htm", c.bad, dir / "b.htm"});
    ASSERT_EQ(platform.boxes.size(), 1u);
    if (c.error) {
      EXPECT_EQ(platform.boxes[0].text, FileWarningText(InterfaceLanguage, c.error->action, c.bad, c.error->code));
    }
    EXPECT_NE(platform.boxes[0].text.find(c.bad), std::string::npos);
    EXPECT_TRUE(platform.launches.empty());
    EXPECT_EQ(FilesIn(dir.Path()), before);
  }
  platform.Forget();
  platform.Confirm(std::vector<std::string>{dir / "a.htm", dir / "gone.htm"});
  platform.Cancel();
  form.Click("Button7");
  EXPECT_EQ(platform.dialogsShown.size(), 2u);
  EXPECT_TRUE(platform.launches.empty());
  EXPECT_EQ(FilesIn(dir.Path()), before);
}

}  // namespace
