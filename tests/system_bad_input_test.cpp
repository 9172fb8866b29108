// Bad input that takes long or alters the system, end to end through the
// main window: sources of gigabytes, a data directory made immutable or put
// on a full tmpfs, a file read or written by a user who may not read it.
// Cases that the system here does not allow are skipped with a message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "app/main_window.h"
#include "report/extraction.h"
#include "settings/settings.h"
#include "support/bad_input_table.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

// A data directory that the user who runs may write but not read (mode
// 0333): the folder cannot be opened to be locked, so the run locks the lock
// file ".brindlemark.lock" in it instead. With `held`, another run holds that
// lock: the run is refused, as it is beside any other run. With `blocked`, a
// folder stands in the lock file's place: the run is refused, never run
// unlocked.
BadInputCase WriteOnlyDataDirectory(const char* what, bool held, bool blocked = false) {
  return {what,
          [held, blocked](Env& env) {
            SkipUnlessRoot(env);
            if (!env.skipped.empty()) return;
            ASSERT_EQ(::chmod(env.dir.Path().c_str(), 0777), 0);
            env.dataDir = env.dir / "dropbox/";
            ASSERT_EQ(::mkdir(env.dataDir.c_str(), 0777), 0);
            WriteFile(env.In("indata.txt"), "http://a.example/ http://b.example/\n");
            ASSERT_EQ(::chmod(env.dataDir.c_str(), 0333), 0);
            const std::string folder = env.dataDir;
            env.undo.push_back([folder] { ::chmod(folder.c_str(), 0777); });
            if (blocked) {
              ASSERT_EQ(::mkdir(env.In(".brindlemark.lock").c_str(), 0777), 0);
              env.message =
                  "папку данных нельзя прочитать, а её файл блокировки .brindlemark.lock нельзя заблокировать";
            } else if (held) {
              const int lock = ::open(env.In(".brindlemark.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
              ASSERT_GE(lock, 0);
              ASSERT_EQ(::fchmod(lock, 0666), 0);
              ASSERT_EQ(::flock(lock, LOCK_EX), 0);
              env.undo.push_back([lock] { ::close(lock); });
              env.message = "другой запуск записывает файлы этой папки данных";
            } else {
              env.launched = "out.html";
            }
          },
          nullptr,
          [held, blocked](Env& env, TForm1&) {
            if (held || blocked) {
              EXPECT_FALSE(Exists(env.In("out.html")));
            } else {
              EXPECT_EQ(ReadFile(env.In("outdata.txt")), "a.example\nb.example\n");
              EXPECT_TRUE(Exists(env.In(".brindlemark.lock")));
            }
          },
          [](Env& env, TForm1& form) { ClickAsNobody(env, form, "Button5"); }};
}

TEST(BadInput, SystemCases) {
  // clang-format off
  const BadInputCase cases[] = {
      {"a source of one line of 100 MB", [](Env& env) {
         // One line without a line end; the reads of 29999 characters cut it
         // into whole pieces, the last of which holds the last address.
         const std::uint64_t pieces = kLongLineBytes / kLineReadLimit;
         const std::string first = "http://first.example/ ", last = " http://last.example/" + std::string(100, 'b');
         std::FILE* f = std::fopen(env.In("indata.txt").c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fputs(first.c_str(), f);
         const std::string block(kMiB, 'a');
         for (std::uint64_t left = pieces * kLineReadLimit - first.size() - last.size(); left > 0;) {
           const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
           std::fwrite(block.data(), 1, n, f);
           left -= n;
         }
         std::fputs(last.c_str(), f);
         ASSERT_EQ(std::fclose(f), 0);
         env.launched = "out.html";
         env.flatMemory = true;
       }, "Button5", [](Env& env, TForm1&) {
         EXPECT_EQ(ReadFile(env.In("outdata.txt")), "first.example\nlast.example\n");
         ExpectConsistentRun(env, Layout::DataFile);
         struct stat st;
         ASSERT_EQ(::stat(env.In("o.txt").c_str(), &st), 0);
         const std::uint64_t pieces = kLongLineBytes / kLineReadLimit;
         EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), pieces * (11 + kLineReadLimit + 15 + 1 + 7));
       }},
      {"a source of 3 GB", [](Env& env) {
         const int fd = ::open(env.In("indata.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kHugeSourceBytes)), 0);
         ::close(fd);
         env.message = "\n" + env.In("indata.txt") + "\n";  // nothing found in it
         env.flatMemory = true;
       }, "CountTIC1", [](Env& env, TForm1&) {
         // Every read of zeros stages an empty line: the text ends at a NUL.
         EXPECT_EQ(AddressCount, 0);
         struct stat st;
         ASSERT_EQ(::stat(env.In("o.txt").c_str(), &st), 0);
         const std::uint64_t reads = (kHugeSourceBytes + kLineReadLimit - 1) / kLineReadLimit;
         EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), reads * 34);
         EXPECT_EQ(ReadFile(env.In("out.html")), kHeader + kTrailer);
       }},
      {"a read-only data directory", [](Env& env) {
         env.dataDir = env.dir / "locked/";
         ASSERT_EQ(::mkdir(env.dataDir.c_str(), 0777), 0);
         WriteFile(env.In("indata.txt"), "http://a.example/\n");
         if (!Shell("chattr +i '" + env.dataDir + "'")) {
           env.skipped = "chattr +i is not permitted here";
           return;
         }
         const std::string folder = env.dataDir;
         env.undo.push_back([folder] { Shell("chattr -i '" + folder + "'"); });
         env.message = env.In("outdata.txt");
       }, "Button4"},
      {"a data directory on a full disk (a small tmpfs)", [](Env& env) {
         env.dataDir = env.dir / "small/";
         ASSERT_EQ(::mkdir(env.dataDir.c_str(), 0777), 0);
         if (::mount("tmpfs", env.dataDir.c_str(), "tmpfs", 0, "size=64k") != 0) {
           env.skipped = "mounting a tmpfs is not permitted here";
           return;
         }
         const std::string folder = env.dataDir;
         env.undo.push_back([folder] { ::umount2(folder.c_str(), MNT_DETACH); });
         std::string text;
         for (int i = 0; i < 400; ++i) text += "http://host-" + std::to_string(i) + ".example.ru/\n";
         WriteFile(env.In("indata.txt"), text);
         env.message = env.In("out.html");
       }, "Button5"},
      {"a chosen file that cannot be read", [](Env& env) {
         ASSERT_EQ(::chmod(env.dir.Path().c_str(), 0777), 0);
         WriteFile(env.dir / "secret.htm", "http://secret.example/");
         ASSERT_EQ(::chmod((env.dir / "secret.htm").c_str(), 0), 0);
         env.platform.Confirm(env.dir / "secret.htm");
         env.message = env.dir / "secret.htm";
       }, nullptr, nullptr, [](Env& env, TForm1& form) { ClickAsNobody(env, form, "Button6"); }},
      {"a staging file that may be written but not read", [](Env& env) {
         // The run writes the staging file but never reads it; one that
         // could not be read back still stops the run, naming it.
         ASSERT_EQ(::chmod(env.dir.Path().c_str(), 0777), 0);
         WriteFile(env.In("indata.txt"), "http://a.example/\n");
         WriteFile(env.In("o.txt"), "previous staging\n");
         ASSERT_EQ(::chmod(env.In("o.txt").c_str(), 0222), 0);
         env.message = env.In("o.txt");
       }, nullptr, nullptr, [](Env& env, TForm1& form) { ClickAsNobody(env, form, "Button4"); }},
      WriteOnlyDataDirectory("a data directory that may be written but not read (0333)", false),
      WriteOnlyDataDirectory("a data directory of mode 0333 that another run is writing", true),
      WriteOnlyDataDirectory("a data directory of mode 0333 with a folder in its lock file's place", false, true),
  };
  // clang-format on
  RunBadInputCases(cases);
}

}  // namespace
