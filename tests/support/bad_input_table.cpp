/*
 * Runs tables of bad-input cases against the main window, each in a fresh folder, and supplies the
 * helpers that such cases use. A case's prepare step lays out files and notes in Env what is
 * expected; the runner then creates the window, performs the command and compares message boxes,
 * launches, memory growth and changed files with those notes. The folder is recorded after prepare
 * and before the window is made, so changes by start-up are checked as well as those of the
 * command. A command can also run in a child process under an unprivileged user, which sends its
 * recorded results back through a pipe.
 */
#include "support/bad_input_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "report/report_writer.h"
#include "support/child_process.h"
#include "support/folder_snapshot.h"
#include "support/peak_memory.h"

const std::string kQueryPrefix = "http://yaca.yandex.ru/yca/cy/ch/";
namespace {
// Names relative to the data directory, while those of the settings files below are relative to
// the working folder. Together they form the list of files a run may change.
const char* const kOutputs[] = {"o.txt", "outdata.txt", "out.html", "ou.txt", "oud.html", ".brindlemark.lock"};
const char* const kSettingsFiles[] = {"set.txt", "setb.txt", "setr.txt", "sett.txt", "setf.txt"};

// What a run may add to the peak of resident memory, whatever its source.
constexpr long kFlatMemoryKiB = 64 * 1024;
}  // namespace

// Removes a folder's contents however deep, with descriptors.
void EmptyFolder(int dirFd) {
  for (const std::string& name : EntryNames(dirFd)) {
    // With these flags the open succeeds only for a real folder. A symbolic link fails here and is
    // unlinked itself, so nothing behind it is touched. Working from the parent's descriptor keeps
    // each name short, even where the full path is longer than the system accepts.
    const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
      // The contents go first, because a folder can only be removed once it is empty.
      EmptyFolder(sub);
      ::close(sub);
      ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
  }
}

namespace {

// --- memory ---------------------------------------------------------------

// Brings the peak of resident memory (PeakKiB) down to the present use,
// where the system allows it.
void ResetPeak() {
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  // Without the reset the earlier, higher peak stays, so the growth measured afterwards can come
  // out too small but not too large.
  if (fd < 0) return;
  [[maybe_unused]] ssize_t n = ::write(fd, "5", 1);
  ::close(fd);
}

}  // namespace

// Matches do not overlap: "aa" is found once in "aaa". The piece must not be empty, as the search
// would then never move on.
std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// Checks that the name list, the report and AddressCount agree: one line and one table row for
// each address. The width in the row's first cell depends on the layout, so the caller must pass
// the one the command used.
void ExpectConsistentRun(const Env& env, Layout layout) {
  const std::string names = ReadFile(env.In("outdata.txt"));
  const std::string report = ReadFile(env.In("out.html"));
  EXPECT_EQ(Count(names, "\n"), static_cast<std::size_t>(AddressCount));
  EXPECT_EQ(Count(report, layout == Layout::DataFile ? "<tr> <td width=\"75%\">" : "<tr> <td width=\"70%\">"),
            static_cast<std::size_t>(AddressCount));
  EXPECT_TRUE(report.starts_with(kHeader) && report.ends_with(kTrailer));
  std::size_t begin = 0;
  // Takes the list line by line: in "a.ru\nb.ru\n" the hosts begin at 0 and 5. From its second
  // character on, a host may hold no character of this set, which leaves out '.', '-' and '_'.
  for (auto nl = names.find('\n'); nl != std::string::npos; begin = nl + 1, nl = names.find('\n', begin))
    for (std::size_t k = begin + 1; k < nl; ++k)
      EXPECT_EQ(std::string_view(" !\"#$%&'()*+,/:;<=>?@[\\]^`{|}~").find(names[k]), std::string_view::npos)
          << "host at " << begin;
}

void WriteSettings(const Env& env, const std::string& set, const std::string& setb, const std::string& setr) {
  WriteFile(env.dir / "set.txt", set);
  WriteFile(env.dir / "setb.txt", setb);
  WriteFile(env.dir / "setr.txt", setr);
}

// True only when the command ran and ended with status 0; its error output is dropped.
bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// Meant for a prepare step: the runner looks at env.skipped right after it, and prints the reason
// instead of running the case.
void SkipUnlessRoot(Env& env) {
  if (::geteuid() != 0) env.skipped = "only root can drop to an unprivileged user here";
}

// Clicks in a child process, because a process that gives up root this way cannot take it back.
// The child works on a copy of memory, so only the files it writes and the three lists sent
// through the pipe reach the parent; other variables here keep their values.
void ClickAsNobody(Env& env, TForm1& form, const char* control) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    // The group has to change first, since after setuid the process no longer has the right to do
    // it. Exit status 3 makes the check of the status in the parent fail.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    form.Click(control);
    std::string report;
    // Each record is a letter for its kind, the text and a closing zero byte.
    for (const auto& box : env.platform.boxes) report += "B" + box.text + '\0';
    for (const auto& launch : env.platform.launches) report += "L" + launch.target + '\0';
    for (const auto& e : env.platform.exceptions) report += "E" + e + '\0';
    [[maybe_unused]] ssize_t n = ::write(fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  const std::string report = ReadFromChild(fds[0], child, status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // For "Babc\0" at 0 the zero byte is at 4, the text is the 3 characters from 1, and the next
  // record begins at 5. Of a launch only the target was sent; the other fields are filled in as
  // for one without a browser program.
  for (std::size_t at = 0; at < report.size();) {
    const std::size_t end = report.find('\0', at);
    const std::string item = report.substr(at + 1, end - at - 1);
    if (report[at] == 'B') env.platform.boxes.push_back({item, ApplicationTitle()});
    if (report[at] == 'L') env.platform.launches.push_back({true, &form, "", item});
    if (report[at] == 'E') env.platform.exceptions.push_back(item);
    at = end + 1;
  }
}

// A folder whose path is `length` characters or more, made of nested
// folders (a single name may have at most 255 bytes) whose separators fall
// so that its first 999 characters end with one of them. Returns the path
// with its trailing '/'.
std::string MakeDeepFolder(const std::string& root, std::size_t length) {
  std::string path = root + "/";
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // With a root of 19 characters, path has 20 and the first name gets 174. That name and its '/'
  // make 195, and four more of 201 make 999, so index 998 is a '/'. The root with its '/' must
  // stay under 194 characters, and length must be over 798 for the fifth name to be made.
  std::size_t first = 998 - path.size() - 4 * 201;  // the fifth '/' at index 998
  for (std::size_t i = 0; path.size() < length; ++i) {
    const std::string name(i == 0 ? first : 200, static_cast<char>('a' + i % 26));
    // Each folder is made and opened relative to the one above, since the whole path may become
    // too long for a single call.
    EXPECT_EQ(::mkdirat(fd, name.c_str(), 0777), 0) << path.size();
    const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = sub;
    path += name + "/";
  }
  EXPECT_EQ(path[998], '/');
  const int data = ::openat(fd, "indata.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  EXPECT_GE(data, 0);
  const std::string text = "http://deep.example/\n";
  EXPECT_EQ(::write(data, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(data);
  ::close(fd);
  return path;
}

void RunBadInputCases(std::span<const BadInputCase> cases) {
  for (const BadInputCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    // Declared outside the inner blocks so that it outlives the platform and the working-directory
    // guard, and the folder is removed last.
    TempDir dir;
    {
      ScriptedPlatform platform;
      Env env(dir, platform);
      {
        WorkingDirectory cwd(dir.Path());
        ResolveStartupDirectory();
        c.prepare(env);
        if (!env.skipped.empty()) {
          std::printf("[ SKIPPED  ] %s: %s\n", c.what, env.skipped.c_str());
        } else {
          // A case that wrote its own "sett.txt" in prepare keeps it.
          if (!Exists(dir / "sett.txt")) WriteFile(dir / "sett.txt", env.dataDir);
          const Snapshot before = Take(dir.Path());
          CreateForm(Form1);
          if (!env.dataDir.empty()) {
            EXPECT_TRUE(env.dataDir.starts_with(DataDir)) << DataDir;
          }
          // Measured from here, the growth covers the command alone and not the preparation or the
          // making of the window.
          ResetPeak();
          const long peak = PeakKiB();
          if (c.act) c.act(env, *Form1);
          else Form1->Click(c.control);
          env.peakGrowthKiB = PeakKiB() - peak;

          EXPECT_TRUE(platform.exceptions.empty()) << platform.exceptions.front();
          // An expected message means exactly one box that contains it, and no launch; without
          // one, no box may appear.
          if (!env.message.empty()) {
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_NE(platform.boxes[0].text.find(env.message), std::string::npos) << platform.boxes[0].text;
            EXPECT_TRUE(platform.launches.empty());
          } else {
            EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
          }
          if (!env.launched.empty()) {
            // A web address is expected as it stands, anything else as a file of the data
            // directory.
            const std::string target = env.launched.starts_with("http://") ? env.launched : env.In(env.launched);
            const ScriptedPlatform::Launch expected{!env.byProgram, Form1, env.byProgram ? Conf.browserProgram : "",
                                                    target};
            EXPECT_EQ(platform.launches, std::vector{expected});
          } else {
            EXPECT_TRUE(platform.launches.empty());
          }
          if (env.flatMemory) {
            EXPECT_LT(env.peakGrowthKiB, kFlatMemoryKiB);
          }
          if (c.verify) c.verify(env, *Form1);

          // Only the program's own files may differ.
          const Snapshot after = Take(dir.Path());
          std::set<std::string> own(std::begin(kSettingsFiles), std::end(kSettingsFiles));
          if (env.dataDir.starts_with(dir.Path() + "/")) {
            // For the folder "/tmp/t" and the data directory "/tmp/t/data/" this is "data/", which
            // gives "data/out.html"; where the two are the same folder it is empty. A data
            // directory elsewhere adds no names.
            const std::string inside = env.dataDir.substr(dir.Path().size() + 1);
            for (const char* name : kOutputs) own.insert(inside + name);
            own.insert(inside + "history");
            own.insert(inside + "history/");
          }
          ExpectOnlyOwnFilesDiffer(before, after, own, c.what);
          delete Form1;
          Form1 = nullptr;
        }
      }
    }
    ResetProgramState();
  }
}
