// Starts the program's windows against a scripted platform, in a fresh
// working folder that is also the data directory unless a test says else.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "about/unit2.h"
#include "app/unit1.h"
#include "settings/settings.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsState();
    cwd_.emplace(dir.Path());
    ResolveStartupDirectory();
  }
  void TearDown() override {
    delete AboutBox1;
    delete AboutBox;
    delete Form1;
    AboutBox1 = nullptr;
    AboutBox = nullptr;
    Form1 = nullptr;
    cwd_.reset();
    ResetSettingsState();
  }

  // Start-up as the entry point does it, with the data directory already
  // chosen (a "sett.txt" naming the working folder) unless one is there.
  TForm1& Start(bool chooseDataDirectory = true) {
    if (chooseDataDirectory && !Exists(dir / "sett.txt")) WriteFile(dir / "sett.txt", dir.Path() + "/");
    CreateForm(Form1);
    CreateForm(AboutBox);
    CreateForm(AboutBox1);
    return *Form1;
  }

  TempDir dir;
  ScriptedPlatform platform;

 private:
  std::optional<WorkingDirectory> cwd_;
};
