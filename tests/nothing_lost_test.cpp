// Nothing lost: the program writes only the files it names. Start-up writes
// the settings files by bare name in the working folder; every command
// writes its outputs in the data directory ("o.txt", "outdata.txt",
// "out.html", "ou.txt", "oud.html") and nothing else. Every other file,
// however much its name looks like one of those, is left byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/folder_snapshot.h"

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kOutputs = {"o.txt", "outdata.txt", "out.html", "ou.txt", "oud.html"};
// The outputs and the history of runs, with its records.
const std::set<std::string> kDataDirectoryOwn = [] {
  std::set<std::string> own = kOutputs;
  own.insert({"history", "history/"});
  return own;
}();
const std::set<std::string> kSettingsFiles = {"set.txt", "setb.txt", "setr.txt", "sett.txt", "setf.txt"};

void PutUserFiles(const std::string& folder) {
  const std::string data = "http://user.example/ keep me\n";
  for (const char* name :
       {"out.html.bak", "OUT.HTML", "Out.Html", "indata.txt~", "outdata.txt.1", ".o.txt.swp", "ou.txt.orig", "oud.htm",
        "sett.txt.bak", "set.txt~", "notes.txt", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.html"})
    WriteFile(folder + "/" + name, data + name);
  WriteFile(folder + "/empty", "");
  fs::create_directories(folder + "/sub/deeper");
  for (const char* name : {"sub/out.html", "sub/o.txt", "sub/ou.txt", "sub/indata.txt", "sub/deeper/outdata.txt"})
    WriteFile(folder + "/" + name, data + name);
  WriteFile(folder + "/readonly.txt", data);
  fs::permissions(folder + "/readonly.txt", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory_symlink("sub", folder + "/sub-link");
  fs::create_symlink("out.html", folder + "/latest.html");
}

// Every command and setting of the window, with and without the removal of
// repeated names.
void EveryCommand(TForm1& form, ScriptedPlatform& platform, const std::string& dataDir) {
  form.Click("Button3");
  form.Click("Button4");
  form.Click("Button5");
  platform.Confirm(dataDir + "indata.txt~");
  form.Click("Button6");
  platform.Confirm(dataDir + "sub/out.html");
  form.Click("Button7");
  form.Click("Yes");  // remove repeated names
  form.Click("Button5");
  form.Click("Button4");
  platform.Confirm(dataDir + "OUT.HTML");
  form.Click("Button13");
  form.Click("Button9");  // English
  form.Click("SS4");
  form.Click("CountTIC1");
  form.Click("SS5");
  form.Click("No");
  form.Click("Button8");  // Russian
  platform.clipboard = "http://www.example.com";
  form.Click("Button2");
  form["Edit1"].SetText("out.html");
  form.Click("Button1");
}

TEST_F(AppTest, ARunAndARemovalChangeOnlyTheOutputsOfTheDataDirectory) {
  WriteFile(dir / "indata.txt", "http://a.example/ http://b.example/ http://a.example/\n");
  PutUserFiles(dir.Path());
  WriteFile(dir / "sett.txt", dir.Path() + "/");
  const Snapshot before = Take(dir.Path());

  TForm1& form = Start();
  EveryCommand(form, platform, dir.Path() + "/");

  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(platform.launches.size(), 11u);
  EXPECT_EQ(ReadFile(dir / "ou.txt"), "a.example\nb.example\n");
  std::set<std::string> own = kDataDirectoryOwn;
  own.insert(kSettingsFiles.begin(), kSettingsFiles.end());
  ExpectOnlyOwnFilesDiffer(before, Take(dir.Path()), own, "data directory");
}

// Started in another folder: there only the settings files change, even
// those named like outputs stay; in the data directory only the outputs.
TEST_F(AppTest, TheWorkingFolderGetsOnlyTheSettingsFiles) {
  TempDir data;
  PutUserFiles(data.Path());
  WriteFile(data / "indata.txt", "http://a.example/ http://a.example/\n");
  PutUserFiles(dir.Path());
  for (const std::string& name : kOutputs) WriteFile(dir / name, "the user's own " + name);
  WriteFile(dir / "indata.txt", "http://not.the.data.file/\n");
  const Snapshot dataBefore = Take(data.Path()), workBefore = Take(dir.Path());

  platform.Confirm(data / "indata.txt");  // the first start's choice
  TForm1& form = Start(false);
  ASSERT_EQ(DataDir, data.Path() + "/");
  EveryCommand(form, platform, data.Path() + "/");

  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(platform.boxes.size(), 1u);  // the first start's request
  EXPECT_EQ(platform.launches.size(), 11u);
  ExpectOnlyOwnFilesDiffer(dataBefore, Take(data.Path()), kDataDirectoryOwn, "data directory");
  ExpectOnlyOwnFilesDiffer(workBefore, Take(dir.Path()), kSettingsFiles, "working folder");
  EXPECT_EQ(ReadFile(dir / "sett.txt"), data.Path() + "/");
}

}  // namespace
