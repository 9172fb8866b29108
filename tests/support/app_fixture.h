// Starts the program's windows against a scripted platform, in a fresh
// working folder that is also the data directory unless a test says else.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "about/about_boxes.h"
#include "app/main_window.h"
#include "settings/settings.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    cwd_.emplace(dir.Path());
    ResolveStartupDirectory();
  }
  void TearDown() override {
    cwd_.reset();
    ResetProgramState();
  }

  // Start-up as the entry point does it, with the data directory already
  // chosen (a "sett.txt" naming the working folder) unless one is there.
  TForm1& Start(bool chooseDataDirectory = true) {
    if (chooseDataDirectory && !Exists(dir / "sett.txt")) WriteFile(dir / "sett.txt", dir.Path() + "/");
    StartUp();
    return *Form1;
  }

  // The program ended and started again in the same folder, as a person
  // restarts it: the files stay, the windows and variables start afresh, and
  // what the scripted platform recorded is forgotten.
  TForm1& Restart(bool chooseDataDirectory = true) {
    ResetProgramState();
    platform.Forget();
    return Start(chooseDataDirectory);
  }

  TempDir dir;
  ScriptedPlatform platform;

 private:
  std::optional<WorkingDirectory> cwd_;
};

// The main window made without start-up, its data directory and working
// folder a fresh folder: for the commands themselves.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    form = std::make_unique<TForm1>();
    DataDir = dir.Path() + "/";
    DataDirLength = static_cast<std::int32_t>(DataDir.size());
  }
  void TearDown() override {
    form.reset();
    ResetProgramState();
  }
  std::string In(const std::string& name) const { return dir / name; }

  ScriptedPlatform platform;
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  std::unique_ptr<TForm1> form;
};
