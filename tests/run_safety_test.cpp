// What a run does to the files of its data directory when something goes
// wrong: a source that is not a regular file, a second run on the same data
// directory, a cancel, a file that cannot be written, a source that
// disappears. After each, every file of the data directory holds either its
// previous bytes or its complete new bytes, and nothing is left beside them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "texts/interface_text.h"
#include "platform/native_file.h"
#include "report/batch_run.h"
#include "settings/settings.h"
#include "store/journal.h"
#include "support/batch_process.h"
#include "support/child_process.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kOutputs[] = {"outdata.txt", "o.txt", "out.html", "oud.html", "ou.txt"};

std::size_t DistinctLines(const std::string& text) {
  std::set<std::string_view> lines;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines.insert(std::string_view(text).substr(at, end - at));
  }
  return lines.size();
}

// Many addresses, each twice, over several blocks of reading.
std::string LargeSource() {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{3} << 20); ++i)
    text += "<a href=\"http://host-" + std::to_string(i % 40000) + ".example/\">x</a>\r\n";
  return text;
}

// A data directory with the previous files of an earlier run in it, and
// what a run of `source` writes there when nothing goes wrong.
class RunSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(data);
    fs::create_directory(settings);
    WriteFile(settings + "/sett.txt", data + "/");
    WriteFile(settings + "/setr.txt", "1");
    // The runs here write the outputs alone; the history has tests of its own.
    WriteFile(settings + "/brindlemark.conf", "history_runs = 0\n");
    for (const char* name : kOutputs) WriteFile(data + "/" + name, std::string("previous ") + name);
    WriteFile(data + "/indata.txt", "http://indata.example/ http://indata.example/\n");
    previous = FilesOf(data);
  }

  BatchRequest Request(const std::string& dir, const std::string& source) const { return CountRequest(dir, source); }

  // The files a run of `source` leaves in an empty folder.
  std::map<std::string, std::string> Complete(const std::string& source) {
    TempDir clean;
    const BatchOutcome outcome = RunBatch(Request(clean.Path(), source));
    EXPECT_FALSE(outcome.error);
    return FilesOf(clean.Path());
  }

  // Each file of the data directory is its previous bytes or its complete
  // new ones, and there is no other file.
  void ExpectWholeFiles(const std::map<std::string, std::string>& complete) {
    const auto now = FilesOf(data);
    for (const auto& [name, bytes] : now) {
      if (name == "indata.txt") continue;
      ASSERT_TRUE(previous.contains(name)) << "left behind: " << name;
      const auto fresh = complete.find(name);
      EXPECT_TRUE(bytes == previous.at(name) || (fresh != complete.end() && bytes == fresh->second))
          << name << " is neither its previous bytes nor its new ones";
    }
    EXPECT_EQ(now.size(), previous.size());
  }

  TempDir dir;
  std::string data = dir / "data";
  std::string settings = dir / "settings";
  std::map<std::string, std::string> previous;
};

// --- sources that are not regular files -----------------------------------

TEST_F(RunSafety, SourcesThatAreNotRegularFiles) {
  const std::string fifo = dir / "fifo", fed = dir / "fed", link = dir / "dangling";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo(fed.c_str(), 0666), 0);
  ASSERT_EQ(::symlink((dir / "nothing").c_str(), link.c_str()), 0);
  // A writer that writes and closes: it waits in open for a reader, which
  // the run never becomes.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(fed.c_str(), O_WRONLY);
    [[maybe_unused]] ssize_t n = ::write(fd, "http://fed.example/\n", 20);
    ::_exit(0);
  }
  // clang-format off
  const struct {
    const char* what;
    std::string source;
    int code;
    std::string err;
  } cases[] = {
      {"a pipe without a writer", fifo, 1, fifo + ": not a regular file"},
      {"a pipe with a writer", fed, 1, fed + ": not a regular file"},
      {"a device", "/dev/zero", 1, "/dev/zero: not a regular file"},
      {"a folder", dir.Path(), 1, dir.Path() + ": not a regular file"},
      {"a dangling link", link, 1, link + ": No such file or directory"},
  };
  // clang-format on
  for (const auto& c : cases) {
    BatchProcess run({"--settings", settings, "count", c.source});
    EXPECT_EQ(run.Wait(), c.code) << c.what;
    EXPECT_EQ(run.Errors(), "brindlemark-batch: " + c.err + "\n") << c.what;
    EXPECT_EQ(FilesOf(data), previous) << c.what;
  }
  // The writer still waits with its line: nobody read it.
  const int reader = ::open(fed.c_str(), O_RDONLY);
  char line[64] = {};
  EXPECT_EQ(::read(reader, line, sizeof line), 20);
  ::close(reader);
  ::waitpid(writer, nullptr, 0);

  // "-" is standard input, read once, whatever it is.
  BatchProcess piped({"--settings", settings, "-k", "-p", "-q", "extract", "-"}, true);
  ASSERT_TRUE(piped.Input("http://piped.example/ http://piped.example/\r\n"));
  piped.CloseInput();
  EXPECT_EQ(piped.Wait(), 0) << piped.Errors();
  EXPECT_EQ(ReadFile(data + "/outdata.txt"), "piped.example\npiped.example\n");
  EXPECT_EQ(ReadFile(data + "/ou.txt"), previous.at("ou.txt"));
}

TEST_F(RunSafety, TheWindowRefusesAPipeInItsLanguage) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  for (const char* language : {"r", "e"}) {
    ResetProgramState();
    ScriptedPlatform platform;
    WorkingDirectory cwd(settings);
    WriteFile(settings + "/set.txt", language);
    ResolveStartupDirectory();
    StartUp();
    platform.Confirm(fifo);
    Form1->Click("Button7");
    ASSERT_EQ(platform.boxes.size(), 1u) << language;
    EXPECT_EQ(platform.boxes[0].text,
              FileWarningText(InterfaceLanguage, FileAction::Read, fifo, native::kNotRegularFile));
    EXPECT_NE(platform.boxes[0].text.find(*language == 'e' ? "not a regular file" : "это не обычный файл"),
              std::string::npos);
    EXPECT_TRUE(platform.launches.empty());
    EXPECT_EQ(FilesOf(data), previous);
    ResetProgramState();
  }
}

// --- two runs on one data directory ----------------------------------------

// A command line that holds the data directory: it reads its source from a
// pipe, and has taken the lock once it has read most of what was written.
TEST_F(RunSafety, OneRunAtATime) {
  std::string piped;
  for (int i = 0; piped.size() < (std::size_t{2} << 20); ++i)
    piped += "http://piped-" + std::to_string(i) + ".example/\n";
  const std::string busy = data + ": another run is writing the files of this data directory";
  // clang-format off
  const struct {
    const char* what;
    // Runs while the first run holds the data directory; returns the
    // second run, when it is still to end.
    std::function<std::unique_ptr<BatchProcess>()> second;
    bool secondWrites;
  } cases[] = {
      {"the window", [&] {
         ResetProgramState();
         ScriptedPlatform platform;
         WorkingDirectory cwd(settings);
         ResolveStartupDirectory();
         StartUp();
         Form1->Click("CountTIC1");
         EXPECT_EQ(platform.boxes.size(), 1u);
         if (!platform.boxes.empty()) {
           EXPECT_EQ(platform.boxes[0].text,
                     FileWarningText(InterfaceLanguage, FileAction::Open, data, native::kFolderBusy));
         }
         EXPECT_TRUE(platform.launches.empty());
         ResetProgramState();
         return nullptr;
       }, false},
      {"a command line", [&] {
         BatchProcess second({"--settings", settings, "count"});
         EXPECT_EQ(second.Wait(), 1);
         EXPECT_EQ(second.Errors(), "brindlemark-batch: " + busy + "\n");
         return nullptr;
       }, false},
      {"a command line that waits", [&] {
         return std::make_unique<BatchProcess>(std::vector<std::string>{"--settings", settings, "--wait", "count"});
       }, true},
  };
  // clang-format on
  // What each run writes on its own.
  const std::string pipedSource = dir / "piped.txt";
  WriteFile(pipedSource, piped);
  const auto first = Complete(pipedSource);
  const auto second = [&] {
    TempDir clean;
    BatchRequest r = Request(clean.Path(), data + "/indata.txt");
    r.layout = Layout::DataFile;
    r.action = BatchAction::CountTic;
    EXPECT_FALSE(RunBatch(r).error);
    return FilesOf(clean.Path());
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BatchProcess holder({"--settings", settings, "count", "-"}, true);
    ASSERT_TRUE(holder.Input(piped));  // returns once most of it was read: the lock is held
    std::unique_ptr<BatchProcess> waiting = c.second();
    for (const auto& [name, bytes] : previous) {
      EXPECT_TRUE(ReadFile(data + "/" + name) == bytes) << name << " changed while the first run held it";
    }
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0) << holder.Errors();
    auto expected = c.secondWrites ? second : first;
    if (waiting) {
      EXPECT_EQ(waiting->Wait(), 0) << waiting->Errors();
    }
    expected["indata.txt"] = previous.at("indata.txt");
    auto now = FilesOf(data);
    EXPECT_TRUE(now == expected) << "not the files of the run that wrote";
    for (const auto& [name, bytes] : now) {
      if (name != "indata.txt") WriteFile(data + "/" + name, previous.at(name));
    }
  }
}

// --- cancel and failure -------------------------------------------------------

struct Failure {
  std::string path;
  int code = 0;
};

// Runs `run` in a child whose files may grow to `limit` bytes at most (a
// full disk for every file bigger); returns the error of its run.
std::optional<Failure> InChildWithFileLimit(rlim_t limit, const std::function<BatchOutcome()>& run) {
  int fds[2];
  if (::pipe(fds) != 0) return Failure{"pipe", errno};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const BatchOutcome outcome = run();
    std::string report = outcome.error ? std::to_string(outcome.error->code) + " " + outcome.error->path : "ok";
    [[maybe_unused]] ssize_t n = ::write(fds[1], report.data(), report.size());
    ::_exit(outcome.fileToShow.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  int status = 0;
  const std::string report = ReadFromChild(fds[0], child, status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a file to show after a failure";
  if (report == "ok") return std::nullopt;
  const auto space = report.find(' ');
  return Failure{report.substr(space + 1), std::stoi(report.substr(0, space))};
}

// An observer that hands the bytes read to a function, whose answer lets
// the run go on or stops it.
struct ProgressFunction : RunObserver {
  std::function<bool(std::uint64_t)> call;
  bool Progressed(std::uint64_t bytesRead) override { return !call || call(bytesRead); }
};

TEST_F(RunSafety, CancelAndFailureLeaveThePreviousFiles) {
  const std::string source = dir / "page.htm";
  WriteFile(source, LargeSource());
  const auto complete = Complete(source);
  // The progress calls of a whole run: through the source, then through the
  // name list (the bytes read start again).
  std::vector<std::uint64_t> calls;
  {
    TempDir clean;
    ProgressFunction record;
    record.call = [&calls](std::uint64_t bytes) {
      calls.push_back(bytes);
      return true;
    };
    ASSERT_FALSE(RunBatch(Request(clean.Path(), source), record).error);
  }
  std::size_t removalStart = 1;
  while (removalStart < calls.size() && calls[removalStart] > calls[removalStart - 1]) ++removalStart;
  ASSERT_GE(removalStart, 3u);
  ASSERT_LT(removalStart, calls.size());

  const auto stopAtCall = [](std::size_t n) {
    return [n, count = std::size_t{0}](std::uint64_t) mutable { return ++count < n; };
  };
  const std::uint64_t stagingSize = complete.at("o.txt").size(), reportSize = complete.at("out.html").size();
  ASSERT_LT(stagingSize, reportSize);
  struct Case {
    const char* what;
    std::function<void(BatchRequest&, ProgressFunction&)> prepare;
    rlim_t fileLimit = RLIM_INFINITY;
    std::optional<Failure> error;  // expected
    bool cancelled = false;
    bool replaced = false;  // the run ends well: the new files
    std::string text = LargeSource();
  };
  // Long lines without addresses: the staging file grows faster than the report.
  const std::string plainText(std::size_t{3} << 20, 'x');
  // clang-format off
  const Case cases[] = {
      {"cancel at the start", [&](BatchRequest&, ProgressFunction& p) { p.call = stopAtCall(1); }, RLIM_INFINITY, {}, true},
      {"cancel in the middle", [&](BatchRequest&, ProgressFunction& p) { p.call = stopAtCall(2); }, RLIM_INFINITY, {}, true},
      {"cancel during the removal", [&](BatchRequest&, ProgressFunction& p) { p.call = stopAtCall(removalStart + 1); },
       RLIM_INFINITY, {}, true},
      {"a full disk under the staging file", nullptr, std::size_t{1} << 20, Failure{data + "/o.txt", EFBIG},
       false, false, plainText},
      {"a full disk under the report", nullptr, (stagingSize + reportSize) / 2, Failure{data + "/out.html", EFBIG}},
      {"a source that is missing", [&](BatchRequest& r, ProgressFunction&) { r.sources = {dir / "gone.htm"}; }, RLIM_INFINITY,
       Failure{dir / "gone.htm", ENOENT}},
      {"a source removed while it is read", [&](BatchRequest&, ProgressFunction& p) {
         p.call = [&](std::uint64_t) { return !::unlink(source.c_str()) || errno == ENOENT; };
       }, RLIM_INFINITY, {}, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(source, c.text);
    BatchRequest request = Request(data, source);
    request.countDistinctNames = true;  // its thread ends with the run, however the run ends
    ProgressFunction progress;
    if (c.prepare) c.prepare(request, progress);
    if (c.fileLimit != RLIM_INFINITY) {
      const std::optional<Failure> error =
          InChildWithFileLimit(c.fileLimit, [&] { return RunBatch(request, progress); });
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->path, c.error->path);
      EXPECT_EQ(error->code, c.error->code);
    } else {
      const BatchOutcome outcome = RunBatch(request, progress);
      EXPECT_EQ(outcome.cancelled, c.cancelled);
      EXPECT_EQ(outcome.error.has_value(), c.error.has_value());
      if (outcome.error && c.error) {
        EXPECT_EQ(outcome.error->path, c.error->path);
        EXPECT_EQ(outcome.error->code, c.error->code);
      }
      EXPECT_EQ(outcome.fileToShow.empty(), !c.replaced);
      if (c.replaced) {
        EXPECT_EQ(outcome.distinctNames, DistinctLines(complete.at("outdata.txt")));
      }
    }
    ExpectWholeFiles(complete);
    if (c.replaced) {
      for (const char* name : kOutputs) EXPECT_EQ(ReadFile(data + "/" + name), complete.at(name)) << name;
    } else {
      EXPECT_EQ(FilesOf(data), previous);
    }
    for (const auto& [name, bytes] : previous) WriteFile(data + "/" + name, bytes);
  }
}

// A link that the user put in place of an output is replaced by the new
// file; the file it pointed to keeps its bytes.
TEST_F(RunSafety, LinksInPlaceOfOutputsAreReplaced) {
  const std::string elsewhere = dir / "elsewhere.html";
  WriteFile(elsewhere, "the user's own page");
  for (const char* name : kOutputs) {
    fs::remove(data + "/" + name);
    fs::create_symlink(elsewhere, data + "/" + name);
  }
  const std::string source = dir / "page.htm";
  WriteFile(source, "http://a.example/ http://a.example/ http://b.example/\n");
  const BatchOutcome outcome = RunBatch(Request(data, source));
  ASSERT_FALSE(outcome.error);
  const auto complete = Complete(source);
  for (const char* name : kOutputs) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + "/" + name))) << name;
    EXPECT_EQ(ReadFile(data + "/" + name), complete.at(name)) << name;
  }
  EXPECT_EQ(ReadFile(elsewhere), "the user's own page");
}

// brindlemark-batch stopped by a signal (Ctrl+C, or SIGTERM) while it reads
// a pipe or waits for another run: a cancel, with its own exit status.
TEST_F(RunSafety, InterruptedCommandLine) {
  std::string piped;
  for (int i = 0; piped.size() < (std::size_t{2} << 20); ++i) piped += "http://s-" + std::to_string(i) + ".example/\n";
  const std::string said = "brindlemark-batch: interrupted: the files of the data directory are left as they were\n";
  // clang-format off
  const struct {
    const char* what;
    int signal;
    bool waiting;  // the signalled run waits for another one
    int code;
  } cases[] = {
      {"Ctrl+C while reading", SIGINT, false, 130},
      {"SIGTERM while reading", SIGTERM, false, 143},
      {"Ctrl+C while waiting for another run", SIGINT, true, 130},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BatchProcess reader({"--settings", settings, "count", "-"}, true);
    ASSERT_TRUE(reader.Input(piped));  // it holds the data directory and reads on
    if (c.waiting) {
      BatchProcess waiter({"--settings", settings, "--wait", "count"}, true);
      waiter.WaitUntilItCatches(c.signal);
      waiter.Signal(c.signal);
      EXPECT_EQ(waiter.Wait(), c.code);
      EXPECT_EQ(waiter.Errors(), said);
      reader.CloseInput();
      EXPECT_EQ(reader.Wait(), 0);
    } else {
      reader.Signal(c.signal);
      EXPECT_EQ(reader.Wait(), c.code);
      EXPECT_EQ(reader.Errors(), said);
      EXPECT_EQ(FilesOf(data), previous);
    }
    for (const auto& [name, bytes] : previous) WriteFile(data + "/" + name, bytes);
  }
}

// A standard output that cannot be written is named, after the files were.
TEST_F(RunSafety, AFullStandardOutputIsNamed) {
  BatchProcess run({"--settings", settings, "-p", "count"}, false, "/dev/full");
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(run.Errors(), "brindlemark-batch: standard output: No space left on device (the files were written)\n");
}

}  // namespace

namespace {

// Where the system tells the mount moment, a run leaves the previous files
// beside its own, with the journal, and the next run syncs its files and
// removes them; a run that stops after that leaves no journal behind.
TEST(RunSafetyNames, ThePreviousFilesWaitForTheNextRun) {
  TempDir dir;
  if (native::MountMoment(dir.Path()).empty()) GTEST_SKIP() << "no mount moment here";
  const std::string source = dir / "indata.txt";
  const auto previousFiles = [&] {
    std::multiset<std::string> kept;
    for (const auto& [name, bytes] : EveryFileOf(dir.Path()))
      if (IsKeptWithTheSet(name) && name != kJournalName) kept.insert(bytes);
    return kept;
  };
  WriteFile(source, "http://a.example/\n");
  ASSERT_FALSE(RunBatch(CountRequest(dir.Path(), source)).error);
  EXPECT_TRUE(Exists(dir / std::string(kJournalName)));
  EXPECT_TRUE(previousFiles().empty());
  const auto first = FilesOf(dir.Path());

  WriteFile(source, "http://b.example/\n");
  ASSERT_FALSE(RunBatch(CountRequest(dir.Path(), source)).error);
  EXPECT_EQ(previousFiles(),
            (std::multiset<std::string>{first.at("o.txt"), first.at("outdata.txt"), first.at("out.html")}));
  EXPECT_EQ(ReadFile(dir / "outdata.txt"), "b.example\n");

  // Cancelled at once: the previous run's set is completed all the same.
  struct Stop : RunObserver {
    bool Progressed(std::uint64_t) override { return false; }
  } stop;
  const auto second = FilesOf(dir.Path());
  EXPECT_TRUE(RunBatch(CountRequest(dir.Path(), source), stop).cancelled);
  EXPECT_EQ(EveryFileOf(dir.Path()), second);
}

// A data prefix that ends in a name of its own, giving output names of 251
// bytes: the staging names do not lengthen them past what the system takes.
TEST(RunSafetyNames, ALongDataPrefix) {
  TempDir dir;
  const std::string prefix = dir / std::string(240, 'a');
  const std::string source = dir / "page.htm";
  WriteFile(source, "http://a.example/ http://a.example/ http://b.example/\n");
  BatchRequest request = CountRequest(dir.Path(), source);
  request.files = RunFiles::From([&](std::string_view name) { return prefix + std::string(name); });
  request.removeRepeats = 2;
  const BatchOutcome outcome = RunBatch(request);
  ASSERT_FALSE(outcome.error) << outcome.error->path << ": " << PlainReasonText(outcome.error->code);
  EXPECT_EQ(ReadFile(prefix + "outdata.txt"), "a.example\na.example\nb.example\n");
  EXPECT_EQ(ReadFile(prefix + "ou.txt"), "a.example\nb.example\n");
  EXPECT_EQ(FilesOf(dir.Path()).size(), 6u);  // the five and the source
}

}  // namespace
