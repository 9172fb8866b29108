// Bad input of every kind, end to end: the main window through the scripted
// platform, clicking the real handlers, on a real data directory.
//
// Every case of the table runs in a fresh folder that is the working folder
// and, unless the case says else, the data directory. For each case: no
// exception escapes a handler; where the system refused something, one
// message box names the file and nothing is launched; otherwise the case's
// file is launched; and no file other than the program's own outputs (the
// run's files in the data directory, the settings files at start-up) is
// created, changed or removed anywhere in the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "report/extraction.h"
#include "report/report_writer.h"
#include "app/warnings.h"
#include "settings/settings.h"
#include "support/folder_snapshot.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The huge sources; smaller under AddressSanitizer, which checks every read.
constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kLongLineBytes = (kSanitized ? 24 : 100) * kMiB;
constexpr std::uint64_t kHugeSourceBytes = (kSanitized ? 1024 : 3072) * kMiB;
// What a run may add to the peak of resident memory, whatever its source.
constexpr long kFlatMemoryKiB = 64 * 1024;

const std::string kHeader =
    "<HTML><HEAD><TITLE>Brindlemark</TITLE></HEAD><BODY>\n"
    "<center> <BR><BR> <table border=\"2\" width=\"500\"> ";
const std::string kTrailer = "</table><BR></BODY></HTML>\n";
const std::string kQueryPrefix = "http://yaca.yandex.ru/yca/cy/ch/";
const char* const kOutputs[] = {"o.txt", "outdata.txt", "out.html", "ou.txt", "oud.html"};
const char* const kSettingsFiles[] = {"set.txt", "setb.txt", "setr.txt", "sett.txt"};

// Removes a folder's contents however deep, with descriptors.
void EmptyFolder(int dirFd) {
  for (const std::string& name : EntryNames(dirFd)) {
    const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
      EmptyFolder(sub);
      ::close(sub);
      ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
  }
}

// --- memory ---------------------------------------------------------------

// The peak of resident memory (VmHWM) in KiB; ResetPeak brings it down to
// the present use where the system allows it.
long PeakKiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(f);
  return kib;
}

void ResetPeak() {
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t n = ::write(fd, "5", 1);
  ::close(fd);
}

// --- the cases ---------------------------------------------------------------

// What a case sets up and what it expects.
struct Env {
  Env(TempDir& d, ScriptedPlatform& p) : dir(d), platform(p), dataDir(d.Path() + "/") {}
  // Undoes what the case did to the system (a mount, an attribute), also
  // when an assertion ended the case early.
  ~Env() {
    for (auto u = undo.rbegin(); u != undo.rend(); ++u) (*u)();
  }
  TempDir& dir;
  ScriptedPlatform& platform;
  std::string dataDir;  // ends in '/'; the working folder unless a case says else
  // The single message box must name this path (for a file) or hold this
  // text; empty: no message box.
  std::string message;
  // The file name (in the data directory) or the URL that is launched;
  // empty: nothing (a message box always means nothing).
  std::string launched;
  bool byProgram = false;      // launched with the browser program, not xdg-open
  bool flatMemory = false;     // the run's peak memory stays small
  std::string skipped;         // why the system here does not allow the case
  std::vector<std::function<void()>> undo;
  long peakGrowthKiB = 0;

  std::string In(const std::string& name) const { return dataDir + name; }
};

struct Case {
  const char* what;
  std::function<void(Env&)> prepare;
  const char* control;
  std::function<void(Env&, TForm1&)> verify = nullptr;
  // Instead of the click: how the command is given.
  std::function<void(Env&, TForm1&)> act = nullptr;
};

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// What every run leaves: as many rows in the report and lines in the name
// list as AddressCount says, each host without a delimiter after its first
// byte.
void ExpectConsistentRun(const Env& env, Layout layout) {
  const std::string names = ReadFile(env.In("outdata.txt"));
  const std::string report = ReadFile(env.In("out.html"));
  EXPECT_EQ(Count(names, "\n"), static_cast<std::size_t>(AddressCount));
  EXPECT_EQ(Count(report, layout == Layout::DataFile ? "<tr> <td width=\"75%\">" : "<tr> <td width=\"70%\">"),
            static_cast<std::size_t>(AddressCount));
  EXPECT_TRUE(report.starts_with(kHeader) && report.ends_with(kTrailer));
  std::size_t begin = 0;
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

bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// A chosen file that the user may not read: the command runs in a child
// that has dropped to an unprivileged user (as root no permission bit stops
// anything); its message boxes and launches come back through a pipe.
void ClickAsNobody(Env& env, TForm1& form, const char* control) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    form.Click(control);
    std::string report;
    for (const auto& box : env.platform.boxes) report += "B" + box.text + '\0';
    for (const auto& launch : env.platform.launches) report += "L" + launch.target + '\0';
    for (const auto& e : env.platform.exceptions) report += "E" + e + '\0';
    [[maybe_unused]] ssize_t n = ::write(fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
  std::size_t first = 998 - path.size() - 4 * 201;  // the fifth '/' at index 998
  for (std::size_t i = 0; path.size() < length; ++i) {
    const std::string name(i == 0 ? first : 200, static_cast<char>('a' + i % 26));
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

// A number file is read as "%d" reads it, however long the white space or
// the digits in front of the number.
TEST(BadSettingsFiles, NumbersAsScanfReadsThem) {
  const struct {
    std::string content;
    std::optional<std::int32_t> value;
  } cases[] = {
      {std::string(300, ' ') + "1", 1},
      {std::string(255, '\t') + "-42", -42},
      {std::string(1000, '\n') + "+7 and more", 7},
      {std::string(300, '0') + "7", 7},
      {"-" + std::string(300, '0') + "5", -5},
      {std::string(300, '0'), 0},
      {std::string(400, '9'), INT_MAX},
      {"-" + std::string(400, '9'), INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"+\n5", std::nullopt},
      {"", std::nullopt},
      {"\0 5"s, std::nullopt},
      {std::string(300, ' ') + "x1", std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "setb.txt", c.content);
    EXPECT_EQ(ReadSettingInt(dir / "setb.txt"), c.value) << c.content.substr(0, 40);
    EXPECT_EQ(ParseSettingInt(c.content), c.value) << c.content.substr(0, 40);
  }
}


TEST(BadInput, EndToEnd) {
  const std::string deepHost = "http://" + std::string(98, 'a') + " http://" + std::string(99, 'b') + " http://" +
                               std::string(9999, 'c') + " ";
  const Case cases[] = {
      {"an empty source", [](Env& env) {
         WriteFile(env.In("indata.txt"), "");
         env.launched = "out.html";
       }, "Button5", [](Env& env, TForm1&) {
         EXPECT_EQ(AddressCount, 0);
         EXPECT_EQ(ReadFile(env.In("out.html")), kHeader + kTrailer);
         EXPECT_EQ(ReadFile(env.In("outdata.txt")), "");
         EXPECT_EQ(ReadFile(env.In("o.txt")), "");
       }},
      {"a binary file", [](Env& env) {
         std::mt19937 random(5);
         std::string bytes;
         for (int i = 0; i < 256 * 1024; ++i) {
           bytes += static_cast<char>(random());
           if (random() % 512 == 0) bytes += random() % 2 ? "http://" : "HTTP:";
         }
         WriteFile(env.In("indata.txt"), bytes);
         env.launched = "outdata.txt";
       }, "Button4", [](Env& env, TForm1&) {
         EXPECT_GT(AddressCount, 100);
         ExpectConsistentRun(env, Layout::DataFile);
       }},
      {"a chosen binary file in the chosen-file layout", [](Env& env) {
         std::string bytes;
         for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 251);
         bytes += "\r\nhttp://\x80\xff\x01.example\r\n";
         WriteFile(env.dir / "picture.bin", bytes);
         env.platform.Confirm(env.dir / "picture.bin");
         env.launched = "out.html";
       }, "Button7", [](Env& env, TForm1&) {
         EXPECT_EQ(ReadFile(env.In("outdata.txt")).substr(0), "\x80\xff\x01.example\n");
         ExpectConsistentRun(env, Layout::ChosenFile);
       }},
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
         env.launched = "out.html";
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
      {"a name list with lines of 99, 100 and 10,000 characters", [&deepHost](Env& env) {
         WriteFile(env.In("indata.txt"), deepHost + deepHost);
         WriteSettings(env, "r", "0", "1");
         env.launched = "ou.txt";
       }, "Button4", [](Env& env, TForm1&) {
         EXPECT_EQ(AddressCount, 6);
         ExpectConsistentRun(env, Layout::DataFile);
         // Read in pieces of 99 characters: the whole first line, the second
         // as 99 characters and its line end, the third as 101 pieces of c
         // and a line end; each piece once.
         EXPECT_EQ(ReadFile(env.In("ou.txt")), std::string(98, 'a') + "\n" + std::string(99, 'b') + "\n" +
                                                   std::string(99, 'c'));
         EXPECT_EQ(Count(ReadFile(env.In("oud.html")), "<tr> <td width=\"75%\">"), 4u);
       }},
      {"a data directory that is missing", [](Env& env) {
         env.dataDir = env.dir / "gone/";
         WriteFile(env.dir / "sett.txt", env.dataDir);
         env.message = env.In("outdata.txt");
       }, "Button5"},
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
      {"a report on a full disk (/dev/full)", [](Env& env) {
         WriteFile(env.In("indata.txt"), "http://a.example/\n");
         ASSERT_EQ(::symlink("/dev/full", env.In("out.html").c_str()), 0);
         env.message = env.In("out.html");
       }, "Button5"},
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
      {"a chosen file that is the report", [](Env& env) {
         WriteFile(env.In("out.html"), "an earlier report http://old.example/\n");
         env.platform.Confirm(env.In("out.html"));
         env.launched = "out.html";
       }, "Button7", [](Env& env, TForm1& form) {
         EXPECT_EQ(AddressCount, 0);
         EXPECT_EQ(ReadFile(env.In("out.html")), kHeader + kTrailer);
         EXPECT_EQ(form.OpenDialog1.fileName, "");
       }},
      {"a chosen file that is the staging file", [](Env& env) {
         WriteFile(env.In("o.txt"), "           http://old.example/               \n");
         env.platform.Confirm(env.In("o.txt"));
         env.launched = "outdata.txt";
       }, "Button6", [](Env& env, TForm1&) {
         EXPECT_EQ(AddressCount, 0);
         EXPECT_EQ(ReadFile(env.In("o.txt")), "");
       }},
      {"settings files of garbage", [](Env& env) {
         WriteSettings(env, "\0garbage"s, "garbage", "\xff\xfe\0"s);
         WriteFile(env.In("indata.txt"), "http://a.example/ http://a.example/");
         env.launched = "out.html";
       }, "CountTIC1", [](Env&, TForm1&) {
         EXPECT_EQ(InterfaceLanguage, 2);
         EXPECT_EQ(BrowserChoice, 0);
         EXPECT_EQ(RemoveRepeats, 0);
       }},
      {"settings files of huge numbers", [](Env& env) {
         WriteSettings(env, "r", "99999999999999999999999", "-99999999999999");
         WriteFile(env.In("indata.txt"), "http://a.example/");
         env.launched = "oud.html";  // any value but 0 and 1 removes repeats
       }, "Button5", [](Env&, TForm1&) {
         EXPECT_EQ(BrowserChoice, INT_MAX);
         EXPECT_EQ(RemoveRepeats, INT_MIN);
       }},
      {"settings files of binary bytes", [](Env& env) {
         WriteSettings(env, "\x80\x01", "\x01\x02\x03", "\x80\x00\x01"s);
         WriteFile(env.dir / "sett.txt", env.dataDir + "\0\x01junk"s);
         WriteFile(env.In("indata.txt"), "http://a.example/");
         env.launched = "out.html";
       }, "Button5", [](Env& env, TForm1&) { EXPECT_EQ(DataDir, env.dataDir); }},
      {"settings files with a trailing line end", [](Env& env) {
         WriteSettings(env, "e\r\n", "1\r\n", "1\n");
         WriteFile(env.dir / "sett.txt", env.dataDir + "\r\n");
         WriteFile(env.In("indata.txt"), "http://a.example/ http://a.example/");
         env.launched = "oud.html";
         env.byProgram = true;
       }, "CountTIC1", [](Env& env, TForm1&) {
         EXPECT_EQ(DataDir, env.dataDir);
         EXPECT_EQ(InterfaceLanguage, 2);
       }},
      {"a number after long white space", [](Env& env) {
         WriteSettings(env, "r", std::string(300, ' ') + "1", std::string(300, '\n') + "1");
         WriteFile(env.In("indata.txt"), "http://a.example/ http://a.example/");
         env.launched = "oud.html";
         env.byProgram = true;
       }, "Button5"},
      {"a data directory file of a megabyte", [](Env& env) {
         WriteFile(env.dir / "sett.txt", std::string(kMiB, 'x'));
         env.dataDir = "";  // named by the file: a relative name far too long
         env.message = "outdata.txt";
       }, "Button5"},
      {"a data directory path of 5,000 characters", [](Env& env) {
         env.dataDir = MakeDeepFolder(env.dir.Path(), 5000);
         WriteFile(env.dir / "sett.txt", env.dataDir);
         const std::string root = env.dir.Path();
         env.undo.push_back([root] {
           const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
           EmptyFolder(fd);
           ::close(fd);
         });
         env.message = env.In("outdata.txt");
       }, "Button5"},
      {"an input field of 500 characters and more", [](Env& env) {
         env.launched = kQueryPrefix + std::string(500, 'w');
       }, "Button1", nullptr, [](Env&, TForm1& form) {
         form["Edit1"].SetText(std::string(600, 'w'));
         form.Click("Button1");
       }},
      {"an input field of 500 Cyrillic characters", [](Env& env) {
         std::string text;
         for (int i = 0; i < 500; ++i) text += "\xD0\xB6";
         env.launched = kQueryPrefix + text;
       }, "Button16", nullptr, [](Env&, TForm1& form) {
         std::string text;
         for (int i = 0; i < 501; ++i) text += "\xD0\xB6";
         form["Edit1"].SetText(text);
         form.Click("Button16");
       }},
      {"a clipboard of a megabyte", [](Env& env) {
         env.platform.clipboard = "http://" + std::string(kMiB, 'q');
         env.launched = kQueryPrefix + std::string(493, 'q');
       }, "Button2", [](Env&, TForm1& form) { EXPECT_EQ(form["Edit1"].Text().size(), 500u); }},
      {"a clipboard of a megabyte of line ends", [](Env& env) {
         env.platform.clipboard = std::string(kMiB, '\n') + "http://late.example/";
         env.message = "example.com";  // the warning of an empty field
       }, "Clipboard1"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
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
          if (!Exists(dir / "sett.txt")) WriteFile(dir / "sett.txt", env.dataDir);
          const Snapshot before = Take(dir.Path());
          CreateForm(Form1);
          if (!env.dataDir.empty()) {
            EXPECT_TRUE(env.dataDir.starts_with(DataDir)) << DataDir;
          }
          ResetPeak();
          const long peak = PeakKiB();
          if (c.act) c.act(env, *Form1);
          else Form1->Click(c.control);
          env.peakGrowthKiB = PeakKiB() - peak;

          EXPECT_TRUE(platform.exceptions.empty()) << platform.exceptions.front();
          if (!env.message.empty()) {
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_NE(platform.boxes[0].text.find(env.message), std::string::npos) << platform.boxes[0].text;
            EXPECT_TRUE(platform.launches.empty());
          } else {
            EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
          }
          if (!env.launched.empty()) {
            const std::string target = env.launched.starts_with("http://") ? env.launched : env.In(env.launched);
            const ScriptedPlatform::Launch expected{!env.byProgram, Form1,
                                                    env.byProgram ? Conf.browserProgram : "", target};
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
            const std::string inside = env.dataDir.substr(dir.Path().size() + 1);
            for (const char* name : kOutputs) own.insert(inside + name);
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

}  // namespace
