// Speed and memory of the batch report, beside reference tools run on the
// same data in the same run:
//   - a Count TIC extraction (data-file layout) of a ~200 MB HTML source with
//     ~1M links and CR LF line ends, beside `cat` copying every byte the run
//     reads and writes, and beside `rg -o` extracting the same addresses;
//   - the removal of repeated names from the resulting name list (1M names,
//     100k distinct), beside `awk '!seen[$0]++'`;
//   - the peak memory of a run on a 1 MB and on a 1 GB source, each in a
//     fresh process.
//
// Usage: brindlemark_bench [--dir PARENT] [--mb SIZE] [--keep]
// The data goes to a new folder under PARENT (default /tmp), removed at the
// end unless --keep.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "report/batch_run.h"
#include "report/duplicate_removal.h"
#include "report/extraction.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

constexpr const char* kEngineHost = "www.yandex.ru";
RunFiles files;

void UseDataDir(const std::string& dir) {
  files = RunFiles::From([&dir](std::string_view name) { return dir + "/" + std::string(name); });
}

// Writes a synthetic HTML page: one link per line of about `lineBytes`
// bytes, hosts drawn from `distinct` names, CR LF line ends.
std::uint64_t WriteSource(const std::string& path, std::uint64_t bytes, int distinct, std::size_t lineBytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Die(path);
  std::mt19937 random(7);
  std::uint64_t written = 0, links = 0;
  std::string line;
  const char* filler = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                       "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                       "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. ";
  while (written < bytes) {
    const unsigned host = random() % static_cast<unsigned>(distinct);
    char link[160];
    const bool upper = random() % 16 == 0;
    std::snprintf(link, sizeof link, "<li><a href=\"%s://www.site%u.example.ru/page/%u.html\">site %u</a> ",
                  upper ? "HTTP" : "http", host, static_cast<unsigned>(random() % 1000), host);
    line = link;
    const std::size_t room = lineBytes > line.size() + 7 ? lineBytes - line.size() - 7 : 0;
    line.append(filler, std::min(room, std::strlen(filler)));
    line += "</li>\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
    written += line.size();
    ++links;
  }
  if (std::fclose(f) != 0) Die(path);
  return links;
}

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program with its standard output sent to `out`; ends the benchmark
// when it fails.
void RunProgram(const std::vector<std::string>& argv, const std::string& out) {
  const pid_t pid = ::fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0) _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0) Die("waitpid");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
    std::exit(1);
  }
}

// The best of a few timings of each task, the tasks taking turns so that a
// busy moment of the machine does not fall on one of them alone.
std::vector<double> Best(int rounds, const std::vector<std::function<void()>>& tasks) {
  std::vector<double> best(tasks.size(), 1e300);
  for (int r = 0; r < rounds; ++r)
    for (std::size_t t = 0; t < tasks.size(); ++t) best[t] = std::min(best[t], Seconds(tasks[t]));
  return best;
}

std::uint64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::uint64_t CountLines(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::uint64_t lines = 0;
  std::vector<char> buf(1 << 20);
  std::size_t got;
  while ((got = std::fread(buf.data(), 1, buf.size(), f)) > 0)
    for (std::size_t i = 0; i < got; ++i) lines += buf[i] == '\n';
  std::fclose(f);
  return lines;
}

// A run in this process, started fresh by the parent for its peak memory,
// which it prints: the high-water mark of its own memory (VmHWM, in KiB).
// The rusage of a forked child would also count the parent's memory at the
// fork, which exec does not forget.
int ChildRun(const std::string& dir, const std::string& source) {
  UseDataDir(dir);
  if (auto e = RunExtraction(files, Layout::DataFile, source, kEngineHost).error) {
    std::fprintf(stderr, "run failed: %s: %s\n", e->path.c_str(), e->Reason().c_str());
    return 1;
  }
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  std::printf("%ld\n", kib);
  return kib < 0;
}

double PeakMiB(const std::string& dir, const std::string& source) {
  const std::string out = dir + "/peak.out";
  RunProgram({"/proc/self/exe", "--child-run", dir, source}, out);
  std::FILE* f = std::fopen(out.c_str(), "r");
  long kib = -1;
  if (!f || std::fscanf(f, "%ld", &kib) != 1) Die(out);
  std::fclose(f);
  ::unlink(out.c_str());
  return static_cast<double>(kib) / 1024.0;
}

void ConcatenateCopies(const std::string& from, const std::string& to, std::uint64_t bytes) {
  const int in = ::open(from.c_str(), O_RDONLY), out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) Die(to);
  std::vector<char> buf(1 << 20);
  std::uint64_t done = 0;
  while (done < bytes) {
    ssize_t got = ::read(in, buf.data(), std::min<std::uint64_t>(buf.size(), bytes - done));
    if (got < 0) Die(from);
    if (got == 0) {
      ::lseek(in, 0, SEEK_SET);
      continue;
    }
    if (::write(out, buf.data(), static_cast<std::size_t>(got)) != got) Die(to);
    done += static_cast<std::uint64_t>(got);
  }
  ::close(in);
  ::close(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child-run") == 0) return ChildRun(argv[2], argv[3]);

  std::string parent = "/tmp";
  std::uint64_t megabytes = 200;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) parent = argv[++i];
    else if (!std::strcmp(argv[i], "--mb") && i + 1 < argc) megabytes = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--keep")) keep = true;
    else {
      std::fprintf(stderr, "usage: %s [--dir PARENT] [--mb SIZE] [--keep]\n", argv[0]);
      return 2;
    }
  }
  std::string dir = parent + "/brindlemark-bench-XXXXXX";
  if (!::mkdtemp(dir.data())) Die(dir);
  UseDataDir(dir);
  const std::string source = dir + "/indata.txt";
  const int rounds = 5;

  std::printf("data in %s\n", dir.c_str());
  const std::uint64_t links = WriteSource(source, megabytes << 20, 100000, 200);
  std::printf("source: %.1f MB, %llu links, CR LF lines\n\n", FileSize(source) / 1e6,
              static_cast<unsigned long long>(links));

  // --- extraction --------------------------------------------------------
  std::int32_t addressCount = 0;
  const auto runOnce = [&] {
    BatchRequest request;
    request.action = BatchAction::CountTic;
    request.source = source;
    request.files = files;
    request.engineHost = kEngineHost;
    const BatchOutcome out = RunBatch(request);
    addressCount = out.addressCount;
    if (out.error) {
      std::fprintf(stderr, "run failed: %s: %s\n", out.error->path.c_str(), out.error->Reason().c_str());
      std::exit(1);
    }
  };
  runOnce();  // the outputs exist from here on, as they do for every later run
  const std::string staging = dir + "/o.txt", report = dir + "/out.html", names = dir + "/outdata.txt";
  const std::uint64_t touched = FileSize(source) + FileSize(staging) + FileSize(report) + FileSize(names);
  // The floor copies each of those files to a file of its own, which, like
  // the run's outputs, exists from the round before and is emptied.
  const std::vector<std::string> copied = {source, staging, report, names};
  const auto copyEach = [&] {
    for (std::size_t i = 0; i < copied.size(); ++i)
      RunProgram({"cat", copied[i]}, dir + "/copy" + std::to_string(i));
  };
  const auto copyAll = [&] { RunProgram({"cat", source, staging, report, names}, dir + "/copy"); };
  const char* pattern = "(?:http|HTTP):...[^ !\"#$%&'()*+,/:;<=>?@\\[\\\\\\]^`{|}~]*";
  const auto rgOnce = [&] {
    RunProgram({"rg", "-o", "-a", "--no-line-number", "--no-filename", pattern, source}, dir + "/rg.out");
  };
  const std::vector<double> t = Best(rounds, {runOnce, copyEach, copyAll, rgOnce});
  const double run = t[0], floor = t[1], floorOne = t[2], rg = t[3];
  for (std::size_t i = 0; i < copied.size(); ++i) ::unlink((dir + "/copy" + std::to_string(i)).c_str());
  ::unlink((dir + "/copy").c_str());
  const std::uint64_t rgMatches = CountLines(dir + "/rg.out");
  ::unlink((dir + "/rg.out").c_str());

  std::printf("Count TIC run (data-file layout): %d addresses (rg -o: %llu matches)\n", addressCount,
              static_cast<unsigned long long>(rgMatches));
  std::printf("  bytes read and written: %.1f MB (source, o.txt %.1f MB, out.html %.1f MB, outdata.txt %.1f MB)\n",
              touched / 1e6, FileSize(staging) / 1e6, FileSize(report) / 1e6, FileSize(names) / 1e6);
  std::printf("  %-42s %7.3f s\n", "run", run);
  std::printf("  %-42s %7.3f s   run / floor = %.2f (target <= 2)\n", "I/O floor: cat copying those files", floor,
              run / floor);
  std::printf("  %-42s %7.3f s   run / that  = %.2f\n", "  the same into one file (copy_file_range)", floorOne,
              run / floorOne);
  std::printf("  %-42s %7.3f s   run / rg    = %.2f (target <= 1.5)\n", "rg -o on the source", rg, run / rg);

  // --- removal -------------------------------------------------------------
  const std::uint64_t nameCount = CountLines(names);
  const std::vector<double> r = Best(rounds, {
      [&] {
        if (auto e = RemoveRepeatedNames(files, kEngineHost).error) {
          std::fprintf(stderr, "removal failed: %s: %s\n", e->path.c_str(), e->Reason().c_str());
          std::exit(1);
        }
      },
      [&] { RunProgram({"awk", "!seen[$0]++", names}, dir + "/awk.out"); }});
  const double removal = r[0], awk = r[1];
  const bool same = CountLines(dir + "/awk.out") == CountLines(dir + "/ou.txt");
  std::printf("\nRepeated-name removal: %llu names, %llu distinct%s\n",
              static_cast<unsigned long long>(nameCount),
              static_cast<unsigned long long>(CountLines(dir + "/ou.txt")), same ? "" : " (awk disagrees!)");
  std::printf("  %-42s %7.3f s\n", "RemoveRepeatedNames", removal);
  std::printf("  %-42s %7.3f s   removal / awk = %.2f (target <= 1)\n", "awk '!seen[$0]++'", awk, removal / awk);
  ::unlink((dir + "/awk.out").c_str());

  // --- peak memory ---------------------------------------------------------
  const std::string small = dir + "/small.txt", large = dir + "/large.txt";
  ConcatenateCopies(source, small, 1 << 20);
  ConcatenateCopies(source, large, std::uint64_t{1} << 30);
  const double smallPeak = PeakMiB(dir, small);
  const double largePeak = PeakMiB(dir, large);
  std::printf("\nPeak memory of a run (fresh process, VmHWM)\n");
  std::printf("  %-42s %7.1f MiB\n", "1 MiB source", smallPeak);
  std::printf("  %-42s %7.1f MiB   difference %.1f MiB\n", "1 GiB source", largePeak, largePeak - smallPeak);

  if (!keep) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  } else {
    std::printf("\nkept %s\n", dir.c_str());
  }
  return 0;
}
