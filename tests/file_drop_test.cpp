// Files dropped on the main window: "Count TIC" for chosen files on them,
// read in turn as one source, with no dialog.
#include <gtest/gtest.h>

#include "platform/native_file.h"
#include "support/app_fixture.h"

namespace {

using FileDrop = AppTest;

TEST_F(FileDrop, CountsTicOnTheDroppedFile) {
  TForm1& form = Start();
  EXPECT_TRUE(form.Desc().acceptFiles);
  WriteFile(dir / "page.htm", "<a href=\"http://d.ru/\">d</a>\n");
  WriteFile(dir / "other.htm", "http://e.ru/\n");
  ASSERT_NE(form.View(), nullptr);
  form.View()->DropFromScreen(form, {dir / "page.htm", dir / "other.htm"});
  EXPECT_TRUE(platform.dialogsShown.empty());
  EXPECT_EQ(ReadFile(dir / "outdata.txt"), native::kCrLfLineEnds ? "d.ru\r\ne.ru\r\n" : "d.ru\ne.ru\n");
  EXPECT_EQ(platform.launches, (std::vector<ScriptedPlatform::Launch>{{true, &form, "", dir / "out.html"}}));
  EXPECT_TRUE(platform.boxes.empty());
  // Nothing dropped, nothing run.
  platform.Forget();
  form.View()->DropFromScreen(form, {});
  EXPECT_TRUE(platform.launches.empty());
  EXPECT_TRUE(platform.progressRuns.empty());
}

}  // namespace
