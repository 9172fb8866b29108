// brindlemark-batch run in the test's own process, and the settings folder
// it reads: one naming a data directory beside it, as the window's first
// start leaves them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "cli/command_line.h"
#include "support/temp_dir.h"

struct CliResult {
  int code;
  std::string out, err;
};

// The command with `args`; `errTerminal` and `outTerminal` say whether its
// error and output streams count as terminals.
inline CliResult RunCli(std::vector<std::string> args, bool errTerminal = false, bool outTerminal = false) {
  args.insert(args.begin(), "brindlemark-batch");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int code =
      RunBatchCommand(static_cast<int>(args.size()), argv.data(), out, err, errTerminal, nullptr, outTerminal);
  ResetProgramState();
  return {code, out.str(), err.str()};
}

// `settings` holds sett.txt naming `data`, setr.txt with 0 and a
// brindlemark.conf naming the counter's host; `data` is empty.
class CliFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    std::filesystem::create_directory(settings);
    std::filesystem::create_directory(data);
    WriteFile(settings + "/sett.txt", data + "/");
    WriteFile(settings + "/setr.txt", "0");
    WriteFile(settings + "/brindlemark.conf", "engine_host = tic.example\n");
  }
  void TearDown() override { ResetProgramState(); }

  TempDir dir;
  std::string settings = dir / "settings";
  std::string data = dir / "data";
};
