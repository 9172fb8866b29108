// A full disk under each file of a run, on a small tmpfs (needs the right to
// mount one: root in CI): the run fails naming that file, and every file of
// the data directory keeps its previous bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "report/batch_run.h"
#include "support/child_process.h"
#include "store/journal.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t FreeBytes(const std::string& folder) {
  struct statvfs st;
  return ::statvfs(folder.c_str(), &st) == 0 ? std::uint64_t{st.f_bavail} * st.f_frsize : 0;
}

BatchRequest Request(const std::string& dir, const std::string& source) { return CountRequest(dir, source); }

TEST(SystemRunSafety, AFullDiskUnderEachFile) {
  TempDir root;
  const std::string source = root / "page.htm";
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    const std::string host = "http://host-" + std::to_string(i) + ".example/";
    text += host + " " + host + "\r\n";
  }
  WriteFile(source, text);
  // What the run writes, in the order its files are completed (each is
  // smaller than a write buffer, so it is written when it is closed).
  std::map<std::string, std::string> complete;
  {
    TempDir clean;
    ASSERT_FALSE(RunBatch(Request(clean.Path(), source)).error);
    complete = FilesOf(clean.Path());
  }
  const char* const order[] = {"o.txt", "outdata.txt", "out.html", "ou.txt", "oud.html"};
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const auto pages = [&](const std::string& name) { return (complete.at(name).size() + page - 1) / page; };

  // The pages of the files written before the one that fails: the first is
  // the journal that the run begins its set with.
  std::uint64_t before = kJournalBytes / page;
  for (const char* full : order) {
    SCOPED_TRACE(full);
    const std::string data = root / "small";
    fs::create_directory(data);
    if (::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=8m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
      std::string at;
      ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{data};
    for (const char* name : order) WriteFile(data + "/" + name, std::string("previous ") + name);
    const auto previous = FilesOf(data);
    // Room for the files before, and for all but the last page of this one.
    const std::uint64_t room = (before + pages(full) - 1) * page;
    const int filler = ::open((data + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(filler, 0);
    ASSERT_EQ(::posix_fallocate(filler, 0, static_cast<off_t>(FreeBytes(data) - room)), 0);
    ::close(filler);
    ASSERT_EQ(FreeBytes(data), room);

    const BatchOutcome outcome = RunBatch(Request(data, source));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->path, data + "/" + full);
    EXPECT_EQ(outcome.error->code, ENOSPC);
    EXPECT_TRUE(outcome.fileToShow.empty());
    auto now = FilesOf(data);
    now.erase("filler");
    EXPECT_TRUE(now == previous) << "a file changed, or a new one was left behind";
    before += pages(full);
  }
}

}  // namespace
