// Speed and memory of the batch report, each figure printed beside its
// reference, measured in the same run on the same data, and beside its
// target. The runs are those a user gets, with the default settings: the
// history of runs on (history_runs = 50), unless a row says otherwise.
//   - a Count TIC run (data-file layout, repeated names kept) of a ~210 MB
//     HTML source with ~1.7M links and CR LF line ends, as the window runs it
//     (in this process) and as `brindlemark-batch -k count` runs it: its wall
//     time beside `cat` copying every file the run reads and writes, each to
//     a file of its own; its processor time beside that of
//     `rg -o '(http|HTTP):[^" <>]*'` on the source; and brindlemark-batch
//     with the history off beside the same floor;
//   - the distinct-name count of brindlemark-batch's summary line, made
//     during the run: the run with the count beside the run without it (in
//     this process, and brindlemark-batch beside brindlemark-batch -q);
//   - the removal of repeated names from a list of 1M names (100k distinct),
//     beside `awk '!seen[$0]++'`;
//   - the history of runs: the window's run with its record written
//     (history_runs = 50) beside the same run without (history_runs = 0);
//     the peak memory of a run that removes repeated names with the history
//     on (one set of names for both) beside its names;
//     the comparison of two records of 1M distinct names each (90 % shared)
//     beside `comm -3 <(sort -u old) <(sort -u new)`, and its peak memory
//     beside one record's names; the peak memory of a run with the history
//     on and -q (the names held for the record) beside its names;
//   - the peak memory of a run that holds no names (the window's, and
//     `brindlemark-batch -q`) on a 1 MiB and on a 1 GiB source whose hosts
//     are nearly all distinct; and the memory that the summary's count and
//     the removal take for a name list of 21M distinct hosts, beside the
//     names' own bytes.
// Ratios are medians over rounds of pairs run in turn (first one, then the
// other first), so that a busy moment of the machine falls on both.
//
// Usage: brindlemark_bench [--dir PARENT] [--mb SIZE] [--distinct N] [--keep] [--names-memory] [--compare] [--run]
//                          [--rounds N]   (pairs of each measure: 7 unless given)
// (--names-memory: only the memory that held names take, for --distinct N names;
// --run: only the rows of the Count TIC run, and the memory of a removal with the history)
// The data goes to a new folder under PARENT (default /tmp), removed at the
// end unless --keep. brindlemark-batch is looked for beside the benchmark.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/file_streams.h"
#include "report/batch_run.h"
#include "report/duplicate_removal.h"
#include "report/extraction.h"
#include "report/name_set.h"
#include "report/run_history.h"
#include "tests/support/peak_memory.h"
#include "texts/interface_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

constexpr const char* kEngineHost = "www.yandex.ru";

RunFiles FilesIn(const std::string& dir) {
  return RunFiles::From([&dir](std::string_view name) { return dir + "/" + std::string(name); });
}

// The history's setting of a user who did not change it.
constexpr std::int32_t kHistoryOn = 50;

// A Count TIC run of `source` that writes its files in `dir`, names kept
// unless `removeRepeats`; with `distinct`, the distinct names are counted
// too and their number goes there.
std::int32_t CountTicRun(const std::string& dir, const std::string& source, std::size_t* distinct = nullptr,
                         std::int32_t historyRuns = kHistoryOn, std::int32_t removeRepeats = 0) {
  BatchRequest request;
  request.historyFolder = dir + "/history";
  request.historyRuns = historyRuns;
  request.action = BatchAction::CountTic;
  request.sources = {source};
  request.files = FilesIn(dir);
  request.engineHost = kEngineHost;
  request.countDistinctNames = distinct != nullptr;
  request.removeRepeats = removeRepeats;
  const BatchOutcome out = RunBatch(request);
  if (out.error || out.historyError) {
    const FileError& e = out.error ? *out.error : *out.historyError;
    std::fprintf(stderr, "run failed: %s: %s\n", e.path.c_str(), PlainReasonText(e.code).c_str());
    std::exit(1);
  }
  if (distinct) *distinct = out.distinctNames.value_or(0);
  return out.addressCount;
}

// Compares the records `latest` and `previous`, writing "+name" and "-name"
// lines to `out`, as brindlemark-batch changes -q prints them.
void CompareRecords(const std::string& latest, const std::string& previous, const std::string& out) {
  RunRecord a, b;
  if (ReadRecordHeader(latest, a) || ReadRecordHeader(previous, b)) Die("record");
  ByteWriter lines;
  if (lines.Open(out)) Die(out);
  RunComparison counts;
  const auto line = [&](char sign, std::string_view name) {
    lines.Write(sign);
    lines.Write(name);
    lines.Write('\n');
  };
  if (CompareRuns(
          a, b, [&](std::string_view n) { line('+', n); }, [&](std::string_view n) { line('-', n); }, counts))
    Die("compare");
  if (lines.Close()) Die(out);
}

// A record of `names` ("www.siteN.example.ru" for each N given) and the
// same names alone, one a line, for comm.
void WriteRecordAndList(const std::string& record, const std::string& list, const std::vector<std::uint64_t>& names) {
  FILE* r = std::fopen(record.c_str(), "wb");
  FILE* l = std::fopen(list.c_str(), "wb");
  if (!r || !l) Die(record);
  std::fprintf(r,
               "Brindlemark run\ntime: 2026-12-15 20:00:00\nlayout: data\naddresses: %zu\nnames: %zu\n"
               "source: /bench/indata.txt\n\n",
               names.size(), names.size());
  for (std::uint64_t n : names) {
    std::fprintf(r, "www.site%llu.example.ru\n", static_cast<unsigned long long>(n));
    std::fprintf(l, "www.site%llu.example.ru\n", static_cast<unsigned long long>(n));
  }
  if (std::fclose(r) != 0 || std::fclose(l) != 0) Die(record);
}

void RemovalIn(const std::string& dir) {
  if (auto e = RemoveRepeatedNames(FilesIn(dir), kEngineHost).error) {
    std::fprintf(stderr, "removal failed: %s: %s\n", e->path.c_str(), PlainReasonText(e->code).c_str());
    std::exit(1);
  }
}

// Writes a synthetic HTML page: one link per line of about `lineBytes`
// bytes, hosts drawn from `distinct` names, CR LF line ends.
std::uint64_t WriteSource(const std::string& path, std::uint64_t bytes, unsigned distinct, std::size_t lineBytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Die(path);
  std::mt19937 random(7);
  std::uint64_t written = 0, links = 0;
  std::string line;
  const char* filler =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
      "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
      "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. ";
  while (written < bytes) {
    const unsigned host = random() % distinct;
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

// Wall and processor time (user and system) of a piece of work.
struct Cost {
  double wall = 0, cpu = 0;
};

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Cost InProcess(const std::function<void()>& work) {
  rusage before, after;
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  work();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  ::getrusage(RUSAGE_SELF, &after);
  return {wall, CpuSeconds(after) - CpuSeconds(before)};
}

// Runs a program with its standard output sent to `out`; ends the benchmark
// when it fails.
Cost RunProgram(const std::vector<std::string>& argv, const std::string& out) {
  const auto start = Clock::now();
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
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) < 0) Die("wait4");
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
    std::exit(1);
  }
  return {wall, CpuSeconds(usage)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Rounds of a pair of tasks, run in turn: a then b, then b then a.
struct Pairs {
  std::vector<Cost> a, b;
  double A(double Cost::*m) const { return Median(Field(a, m)); }
  double B(double Cost::*m) const { return Median(Field(b, m)); }
  double Ratio(double Cost::*m) const {
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size(); ++i) r.push_back(a[i].*m / b[i].*m);
    return Median(r);
  }
  static std::vector<double> Field(const std::vector<Cost>& v, double Cost::*m) {
    std::vector<double> out;
    for (const Cost& c : v) out.push_back(c.*m);
    return out;
  }
};

// Each task starts with the files of the one before it written out, so that
// the system's writing of one round's files does not fall on the next task.
Pairs Alternate(int rounds, const std::function<Cost()>& a, const std::function<Cost()>& b) {
  Pairs p;
  const auto settled = [](const std::function<Cost()>& task) {
    ::sync();
    return task();
  };
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      p.a.push_back(settled(a));
      p.b.push_back(settled(b));
    } else {
      p.b.push_back(settled(b));
      p.a.push_back(settled(a));
    }
  }
  return p;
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

// Copies the first `lines` lines of a file.
void CopyLines(const std::string& from, const std::string& to, std::uint64_t lines) {
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  if (!in || !out) Die(to);
  int c;
  while (lines > 0 && (c = std::getc(in)) != EOF) {
    std::putc(c, out);
    lines -= c == '\n';
  }
  std::fclose(in);
  if (std::fclose(out) != 0) Die(to);
}

// --- memory, each in a fresh process ----------------------------------------

// Each child reads its own peak (PeakKiB, VmHWM): the rusage of a forked
// child would also count the parent's memory at the fork, which exec does
// not forget.

// The child's work: "run DIR SOURCE" (an extraction run and its removal
// decision, names kept, the history off: the window's run, and
// brindlemark-batch's with -q), "count FILE" (the summary's count), "removal
// DIR", "history-run DIR SOURCE" (the run with the history on, -q),
// "removal-history-run DIR SOURCE" (the same, repeated names removed).
// Prints its peak memory.
int Child(const std::string& what, const std::string& a, const std::string& b) {
  if (what == "run") {
    CountTicRun(a, b, nullptr, 0);
  } else if (what == "count") {  // the lines of a name list, as the run hands its hosts over
    LineReader lines;
    if (lines.Open(a, LineEnds::Raw)) return 1;
    DistinctNameCounter counter;
    std::string_view line;
    while (lines.ReadLine(line, kLineReadLimit + 1)) counter.Add(line.substr(0, line.size() - 1));
    if (lines.Error()) return 1;
    counter.Finish();
  } else if (what == "removal") {
    RemovalIn(a);
  } else if (what == "history-run") {  // brindlemark-batch -q with the history on
    CountTicRun(a, b, nullptr, kHistoryOn);
  } else if (what == "removal-history-run") {
    CountTicRun(a, b, nullptr, kHistoryOn, 2);
  } else if (what == "compare") {
    CompareRecords(a, b, a + ".changes");
  } else {
    return 2;
  }
  const long kib = PeakKiB();
  std::printf("%ld\n", kib);
  return kib < 0;
}

double PeakMiB(const std::string& dir, const std::vector<std::string>& childArgs) {
  const std::string out = dir + "/peak.out";
  std::vector<std::string> argv = {"/proc/self/exe", "--child"};
  argv.insert(argv.end(), childArgs.begin(), childArgs.end());
  RunProgram(argv, out);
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

// A name list of `count` distinct hosts; returns its size in bytes.
std::uint64_t WriteDistinctNames(const std::string& path, std::uint64_t count) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Die(path);
  for (std::uint64_t i = 0; i < count; ++i)
    std::fprintf(f, "www.site%llu.example.ru\n", static_cast<unsigned long long>(i * 2654435761u % 4294967291u));
  if (std::fclose(f) != 0) Die(path);
  return FileSize(path);
}

// --- report -----------------------------------------------------------------

std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// One line of the table; a ratio below 0 is left out.
void Row(const char* measure, const std::string& figure, const std::string& reference, double ratio, const char* target,
         bool met) {
  const std::string r = ratio < 0 ? "" : Fmt("%6.3f", ratio);
  std::printf("  %-44s %-16s %-30s %6s  %-8s %s\n", measure, figure.c_str(), reference.c_str(), r.c_str(), target,
              met ? "met" : "NOT met");
}

}  // namespace

// The memory that held names take, in the summary's count and in the
// removal: the peak with `count` distinct names beside the peak with none.
void NamesMemory(const std::string& dir, std::uint64_t manyDistinct) {
  const std::string manyDir = dir + "/many";
  fs::create_directory(manyDir);
  const std::string manyNames = manyDir + "/outdata.txt", empty = manyDir + "/empty.txt";
  const std::uint64_t nameBytes = WriteDistinctNames(manyNames, manyDistinct);
  std::fclose(std::fopen(empty.c_str(), "wb"));
  // The same work on an empty name list and on a list of one name gives the
  // memory that is not the names'.
  const std::string oneDir = dir + "/one";
  fs::create_directory(oneDir);
  {
    std::FILE* one = std::fopen((oneDir + "/outdata.txt").c_str(), "wb");
    std::fputs("www.site1.example.ru\n", one);
    std::fclose(one);
  }
  const double countBase = PeakMiB(dir, {"count", empty});
  const double countPeak = PeakMiB(dir, {"count", manyNames});
  const double removalBase = PeakMiB(dir, {"removal", oneDir});
  const double removalPeak = PeakMiB(dir, {"removal", manyDir});
  const double nameMiB = static_cast<double>(nameBytes) / (1 << 20);
  // The count is given the hosts without their line ends; the removal holds the lines.
  const auto perName = [&](double peak, double base, bool lineEnds) {
    const double held = nameMiB - (lineEnds ? 0 : static_cast<double>(manyDistinct) / (1 << 20));
    return (peak - base - held) * (1 << 20) / static_cast<double>(manyDistinct);
  };
  std::printf("\nMemory that the names take: %llu distinct hosts, %.1f MiB of names with their line ends\n",
              static_cast<unsigned long long>(manyDistinct), nameMiB);
  std::printf("  %-44s %-16s %-30s %6s  %-8s\n", "measure", "figure", "peak: names held / none", "", "target");
  Row("summary's count: (peak - names) / name", Fmt("%.1f B", perName(countPeak, countBase, false)),
      Fmt("%.1f MiB", countPeak) + Fmt(" / %.1f MiB", countBase), -1, "<= 16",
      perName(countPeak, countBase, false) <= 16);
  Row("removal: (peak - names) / name", Fmt("%.1f B", perName(removalPeak, removalBase, true)),
      Fmt("%.1f MiB", removalPeak) + Fmt(" / %.1f MiB", removalBase), -1, "<= 16",
      perName(removalPeak, removalBase, true) <= 16);
  fs::remove_all(manyDir);
  fs::remove_all(oneDir);
}

// Comparing two records of 1M names each, 90 % shared, beside comm on the
// same names sorted; and the peak memory of the comparison.
void ComparingTwoRuns(const std::string& dir, int rounds) {
  const std::string cmpDir = dir + "/compare";
  fs::create_directory(cmpDir);
  constexpr std::uint64_t kNames = 1000000, kShared = 900000;
  std::vector<std::uint64_t> older, newer;
  for (std::uint64_t i = 0; i < kNames; ++i) older.push_back(i * 2654435761u % 4294967291u);
  for (std::uint64_t i = 0; i < kNames; ++i)
    newer.push_back(i < kShared ? older[(i * 7) % kShared] : (kNames + i) * 2654435761u % 4294967291u);
  const std::string oldRecord = cmpDir + "/000001-20261215-200000.txt",
                    newRecord = cmpDir + "/000002-20261215-200000.txt";
  WriteRecordAndList(oldRecord, cmpDir + "/old", older);
  WriteRecordAndList(newRecord, cmpDir + "/new", newer);
  const Pairs compare = Alternate(
      rounds, [&] { return InProcess([&] { CompareRecords(newRecord, oldRecord, cmpDir + "/changes"); }); },
      [&] {
        return RunProgram({"bash", "-c", "comm -3 <(sort -u \"$0/old\") <(sort -u \"$0/new\")", cmpDir},
                          cmpDir + "/comm.out");
      });
  const bool agree = CountLines(cmpDir + "/changes") == CountLines(cmpDir + "/comm.out");
  std::printf("\nComparing two runs: %llu names each, %llu shared; %llu lines of changes%s\n",
              static_cast<unsigned long long>(kNames), static_cast<unsigned long long>(kShared),
              static_cast<unsigned long long>(CountLines(cmpDir + "/changes")), agree ? "" : " (comm disagrees!)");
  std::printf("  %-44s %-16s %-30s %6s  %-8s\n", "measure", "figure", "reference", "ratio", "target");
  Row("comparison, wall", Fmt("%.3f s", compare.A(&Cost::wall)), Fmt("comm -3 sort -u %.3f s", compare.B(&Cost::wall)),
      compare.Ratio(&Cost::wall), "<= 0.25", compare.Ratio(&Cost::wall) <= 0.25);
  // The peak beside that of comparing two records of one name each.
  const std::string tinyOld = cmpDir + "/000003-20261215-200000.txt", tinyNew = cmpDir + "/000004-20261215-200000.txt";
  WriteRecordAndList(tinyOld, cmpDir + "/tiny-old", {1});
  WriteRecordAndList(tinyNew, cmpDir + "/tiny-new", {2});
  const double base = PeakMiB(dir, {"compare", tinyNew, tinyOld});
  const double peak = PeakMiB(dir, {"compare", newRecord, oldRecord});
  const double names = static_cast<double>(FileSize(cmpDir + "/old")) / (1 << 20);
  const double perName = (peak - base - names) * (1 << 20) / kNames;
  Row("comparison: (peak - one run's names) / name", Fmt("%.1f B", perName),
      Fmt("%.1f MiB", peak) + Fmt(" / %.1f MiB", base), -1, "<= 16", perName <= 16);
  fs::remove_all(cmpDir);
}

// The newest record of a history folder, and the bytes of its names.
struct RecordedNames {
  RunRecord record;
  std::uint64_t bytes = 0;
};
// The peak's growth from the small source to the large one beyond the
// recorded names' own bytes, a name.
double GrowthPerName(double largePeakMiB, double smallPeakMiB, const RecordedNames& recorded) {
  return ((largePeakMiB - smallPeakMiB) * (1 << 20) - static_cast<double>(recorded.bytes)) /
         static_cast<double>(recorded.record.names);
}
RecordedNames NewestRecordNames(const std::string& historyFolder) {
  RecordedNames recorded;
  const std::vector<std::string> kept = ListRecords(historyFolder);
  if (kept.empty() || ReadRecordHeader(kept.front(), recorded.record)) Die("history record");
  if (ReadRecordNames(recorded.record, [&](std::string_view n) { recorded.bytes += n.size(); })) Die("history record");
  return recorded;
}

// A 1 GiB source whose hosts are nearly all distinct, and its first MiB.
std::uint64_t WriteLargeSources(const std::string& small, const std::string& large) {
  const std::uint64_t links = WriteSource(large, std::uint64_t{1} << 30, 4000000000u, 122);
  ConcatenateCopies(large, small, 1 << 20);
  return links;
}

// The peak memory of a run that removes repeated names with the history on,
// the summary not asked for: its growth from the small source to the large
// one, beyond the bytes of the large one's distinct names, a name. The
// sources are made when not given.
void RemovalWithHistoryMemory(const std::string& dir, std::string small = "", std::string large = "") {
  const bool made = large.empty();
  if (made) {
    small = dir + "/small.txt";
    large = dir + "/large.txt";
    WriteLargeSources(small, large);
  }
  fs::remove_all(dir + "/history");
  const double smallPeak = PeakMiB(dir, {"removal-history-run", dir, small});
  fs::remove_all(dir + "/history");
  const double largePeak = PeakMiB(dir, {"removal-history-run", dir, large});
  const RecordedNames recorded = NewestRecordNames(dir + "/history");
  const RunRecord& r = recorded.record;
  const std::uint64_t bytes = recorded.bytes;
  const double perName = GrowthPerName(largePeak, smallPeak, recorded);
  std::printf("\nPeak memory of a run that removes repeated names, the history on, -q (fresh process, VmHWM)\n");
  std::printf("  %-44s %7.1f MiB   (%llu distinct names, %.1f MiB of them)\n", "1 GiB source", largePeak,
              static_cast<unsigned long long>(r.names), bytes / 1048576.0);
  Row("removal + history: (growth - names) / name", Fmt("%.1f B", perName),
      Fmt("%.1f MiB", largePeak) + Fmt(" / %.1f MiB", smallPeak), -1, "<= 16", perName <= 16);
  fs::remove_all(dir + "/history");
  for (const char* f : {"/o.txt", "/out.html", "/outdata.txt", "/ou.txt", "/oud.html"}) ::unlink((dir + f).c_str());
  if (made) {
    ::unlink(small.c_str());
    ::unlink(large.c_str());
  }
}

// What keeping the data directory whole through a power failure costs:
// brindlemark-batch with the removal of repeated names and the history on
// (history_runs = 50), beside the same run under eatmydata, whose syncs do
// nothing; each run after sync, in alternating pairs.
void Durability(const std::string& dir, const std::string& batch, std::uint64_t megabytes, int rounds) {
  const std::string settings = dir + "/durable-settings";
  fs::create_directory(settings);
  {
    std::FILE* conf = std::fopen((settings + "/brindlemark.conf").c_str(), "wb");
    if (!conf || std::fputs("history_runs = 50\n", conf) < 0 || std::fclose(conf) != 0) Die("brindlemark.conf");
  }
  const std::string source = dir + "/indata.txt";
  const std::uint64_t links = WriteSource(source, megabytes << 20, 100000, 122);
  std::printf("source: %.1f MB, %llu links; brindlemark-batch -r count, history_runs = 50\n", FileSize(source) / 1e6,
              static_cast<unsigned long long>(links));
  const auto run = [&](bool eat) {
    std::vector<std::string> args;
    if (eat) args.push_back("eatmydata");
    for (const std::string& a : {batch, std::string("-r"), std::string("-q"), std::string("-s"), settings,
                                 std::string("-d"), dir, std::string("count")})
      args.push_back(a);
    return RunProgram(args, dir + "/durable.out");
  };
  // The outputs, their previous files and the history exist from here on.
  run(false);
  run(false);
  const Pairs p = Alternate(
      rounds, [&] { return run(false); }, [&] { return run(true); });
  std::printf("  medians of %d rounds of pairs; the ratio is the median of the pairs' ratios\n\n", rounds);
  std::printf("  %-44s %-16s %-30s %6s  %-8s\n", "measure", "figure", "reference", "ratio", "target");
  Row("durable run, wall", Fmt("%.3f s", p.A(&Cost::wall)), Fmt("eatmydata %.3f s", p.B(&Cost::wall)),
      p.Ratio(&Cost::wall), "<= 1.25", p.Ratio(&Cost::wall) <= 1.25);
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
    return Child(argv[2], argc > 3 ? argv[3] : "", argc > 4 ? argv[4] : "");

  std::string parent = "/tmp";
  std::uint64_t megabytes = 200;
  std::uint64_t manyDistinct = 21000000;
  bool keep = false;
  bool namesOnly = false;
  bool compareOnly = false;
  bool runOnly = false;
  int rounds = 7;
  bool durabilityOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) parent = argv[++i];
    else if (!std::strcmp(argv[i], "--mb") && i + 1 < argc) megabytes = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--distinct") && i + 1 < argc) manyDistinct = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--keep")) keep = true;
    else if (!std::strcmp(argv[i], "--names-memory")) namesOnly = true;
    else if (!std::strcmp(argv[i], "--compare")) compareOnly = true;
    else if (!std::strcmp(argv[i], "--run")) runOnly = true;
    else if (!std::strcmp(argv[i], "--durability")) durabilityOnly = true;
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr,
                   "usage: %s [--dir PARENT] [--mb SIZE] [--distinct N] [--keep] [--names-memory] [--compare] [--run]"
                   " [--durability] [--rounds N]\n",
                   argv[0]);
      return 2;
    }
  }
  const std::string batch = fs::path(fs::read_symlink("/proc/self/exe")).parent_path() / "brindlemark-batch";
  if (::access(batch.c_str(), X_OK) != 0) Die(batch);
  std::string dir = parent + "/brindlemark-bench-XXXXXX";
  if (!::mkdtemp(dir.data())) Die(dir);
  const std::string source = dir + "/indata.txt";
  // brindlemark-batch's settings: the defaults (the history on), and the
  // history off.
  const std::string settings = dir + "/settings", settingsOff = dir + "/settings-off";
  fs::create_directory(settings);
  fs::create_directory(settingsOff);
  {
    std::FILE* conf = std::fopen((settingsOff + "/brindlemark.conf").c_str(), "wb");
    if (!conf || std::fputs("history_runs = 0\n", conf) < 0 || std::fclose(conf) != 0) Die("brindlemark.conf");
  }
  if (durabilityOnly) {
    Durability(dir, batch, megabytes, rounds);
    if (!keep) fs::remove_all(dir);
    return 0;
  }
  if (namesOnly || compareOnly) {  // only the memory that held names take, or only the comparison
    if (namesOnly) NamesMemory(dir, manyDistinct);
    if (compareOnly) ComparingTwoRuns(dir, rounds);
    fs::remove_all(dir);
    return 0;
  }

  std::printf("data in %s\n", dir.c_str());
  const std::uint64_t links = WriteSource(source, megabytes << 20, 100000, 122);
  std::printf("source: %.1f MB, %llu links, CR LF lines\n\n", FileSize(source) / 1e6,
              static_cast<unsigned long long>(links));

  // --- the run -------------------------------------------------------------
  std::int32_t addressCount = 0;
  const auto windowRun = [&] { return InProcess([&] { addressCount = CountTicRun(dir, source); }); };
  const auto batchRun = [&](bool quiet, bool history = true) {
    std::vector<std::string> args = {batch, "-k", "-s", history ? settings : settingsOff, "-d", dir};
    if (quiet) args.push_back("-q");
    args.push_back("count");
    return RunProgram(args, dir + "/summary.out");
  };
  windowRun();  // the outputs exist from here on, as they do for every later run
  const std::string staging = dir + "/o.txt", report = dir + "/out.html", names = dir + "/outdata.txt";
  const std::uint64_t touched = FileSize(source) + FileSize(staging) + FileSize(report) + FileSize(names);
  // The floor copies each of those files to a file of its own, which, like
  // the run's outputs, exists from the round before and is emptied.
  const std::vector<std::string> copied = {source, staging, report, names};
  const auto floor = [&] {
    Cost c;
    for (std::size_t i = 0; i < copied.size(); ++i) {
      const Cost one = RunProgram({"cat", copied[i]}, dir + "/copy" + std::to_string(i));
      c.wall += one.wall;
      c.cpu += one.cpu;
    }
    return c;
  };
  const auto rg = [&] { return RunProgram({"rg", "-o", "(http|HTTP):[^\" <>]*", source}, dir + "/rg.out"); };

  const Pairs windowFloor = Alternate(rounds, windowRun, floor);
  const Pairs windowRg = Alternate(rounds, windowRun, rg);
  const Pairs batchFloor = Alternate(
      rounds, [&] { return batchRun(false); }, floor);
  const Pairs batchRg = Alternate(
      rounds, [&] { return batchRun(false); }, rg);
  const Pairs batchOffFloor = Alternate(
      rounds, [&] { return batchRun(false, false); }, floor);
  // The summary's count, made during the run: the run with it beside the run without.
  std::size_t distinct = 0;
  const Pairs count = Alternate(
      rounds, [&] { return InProcess([&] { CountTicRun(dir, source, &distinct); }); }, windowRun);
  const Pairs quietAndNot = Alternate(
      rounds, [&] { return batchRun(false); }, [&] { return batchRun(true); });
  // The history: the window's run recording itself beside the same run without.
  const Pairs history =
      Alternate(rounds, windowRun, [&] { return InProcess([&] { CountTicRun(dir, source, nullptr, 0); }); });
  const std::vector<std::string> records = ListRecords(dir + "/history");
  const std::uint64_t recordBytes = records.empty() ? 0 : FileSize(records.front());
  for (std::size_t i = 0; i < copied.size(); ++i) ::unlink((dir + "/copy" + std::to_string(i)).c_str());
  const std::uint64_t rgMatches = CountLines(dir + "/rg.out");
  ::unlink((dir + "/rg.out").c_str());

  std::printf(
      "Count TIC run (data-file layout, the history on unless said): %d addresses (rg -o: %llu matches), "
      "%zu distinct names\n",
      addressCount, static_cast<unsigned long long>(rgMatches), distinct);
  std::printf("  bytes read and written: %.1f MB (source, o.txt %.1f MB, out.html %.1f MB, outdata.txt %.1f MB)\n",
              touched / 1e6, FileSize(staging) / 1e6, FileSize(report) / 1e6, FileSize(names) / 1e6);
  std::printf("  medians of %d rounds of pairs; the ratio is the median of the pairs' ratios\n\n", rounds);
  std::printf("  %-44s %-16s %-30s %6s  %-8s\n", "measure", "figure", "reference", "ratio", "target");
  Row("window run, wall", Fmt("%.3f s", windowFloor.A(&Cost::wall)),
      Fmt("cat floor %.3f s", windowFloor.B(&Cost::wall)), windowFloor.Ratio(&Cost::wall), "<= 1.2",
      windowFloor.Ratio(&Cost::wall) <= 1.2);
  Row("window run, processor", Fmt("%.3f s", windowRg.A(&Cost::cpu)), Fmt("rg -o %.3f s", windowRg.B(&Cost::cpu)),
      windowRg.Ratio(&Cost::cpu), "<= 0.5", windowRg.Ratio(&Cost::cpu) <= 0.5);
  Row("brindlemark-batch -k count, wall", Fmt("%.3f s", batchFloor.A(&Cost::wall)),
      Fmt("cat floor %.3f s", batchFloor.B(&Cost::wall)), batchFloor.Ratio(&Cost::wall), "<= 1.2",
      batchFloor.Ratio(&Cost::wall) <= 1.2);
  Row("brindlemark-batch -k count, processor", Fmt("%.3f s", batchRg.A(&Cost::cpu)),
      Fmt("rg -o %.3f s", batchRg.B(&Cost::cpu)), batchRg.Ratio(&Cost::cpu), "<= 0.5",
      batchRg.Ratio(&Cost::cpu) <= 0.5);
  Row("brindlemark-batch -k count, history off, wall", Fmt("%.3f s", batchOffFloor.A(&Cost::wall)),
      Fmt("cat floor %.3f s", batchOffFloor.B(&Cost::wall)), batchOffFloor.Ratio(&Cost::wall), "<= 1.2",
      batchOffFloor.Ratio(&Cost::wall) <= 1.2);
  // What the count costs: the ratio of the run with it to the run without, less one.
  const auto cost = [](const Pairs& p, double Cost::*m) { return p.Ratio(m) - 1; };
  Row("summary's count: run with it, wall", Fmt("%.3f s", count.A(&Cost::wall)),
      Fmt("window run %.3f s", count.B(&Cost::wall)), cost(count, &Cost::wall), "<= 0.05",
      cost(count, &Cost::wall) <= 0.05);
  Row("summary's count: batch beside -q, wall", Fmt("%.3f s", quietAndNot.A(&Cost::wall)),
      Fmt("-q %.3f s", quietAndNot.B(&Cost::wall)), cost(quietAndNot, &Cost::wall), "<= 0.05",
      cost(quietAndNot, &Cost::wall) <= 0.05);
  std::printf("  %-44s %-16s %-30s %6.3f\n", "summary's count: run with it, processor",
              Fmt("%.3f s", count.A(&Cost::cpu)).c_str(), Fmt("window run %.3f s", count.B(&Cost::cpu)).c_str(),
              cost(count, &Cost::cpu));
  std::printf("  %-44s %-16s %-30s %6.3f\n", "summary's count: batch beside -q, processor",
              Fmt("%.3f s", quietAndNot.A(&Cost::cpu)).c_str(), Fmt("-q %.3f s", quietAndNot.B(&Cost::cpu)).c_str(),
              cost(quietAndNot, &Cost::cpu));
  Row("window run, history on beside off, wall", Fmt("%.3f s", history.A(&Cost::wall)),
      Fmt("history off %.3f s", history.B(&Cost::wall)), history.Ratio(&Cost::wall), "<= 1.05",
      history.Ratio(&Cost::wall) <= 1.05);
  std::printf("  %-44s %-16s %-30s %6.3f\n", "history on beside off, processor",
              Fmt("%.3f s", history.A(&Cost::cpu)).c_str(), Fmt("history off %.3f s", history.B(&Cost::cpu)).c_str(),
              history.Ratio(&Cost::cpu));
  std::printf("  one record on disk: %.2f MB (%zu records kept; 50 kept: %.0f MB)\n", recordBytes / 1e6, records.size(),
              50 * recordBytes / 1e6);
  fs::remove_all(dir + "/history");

  if (!runOnly) ComparingTwoRuns(dir, rounds);

  if (runOnly) {
    for (const std::string& f : {staging, report, names}) ::unlink(f.c_str());
    RemovalWithHistoryMemory(dir);
    if (!keep) fs::remove_all(dir);
    return 0;
  }

  // --- removal -------------------------------------------------------------
  const std::string removalDir = dir + "/removal";
  fs::create_directory(removalDir);
  const std::string removalNames = removalDir + "/outdata.txt";
  CopyLines(names, removalNames, 1000000);
  const Pairs removal = Alternate(
      rounds, [&] { return InProcess([&] { RemovalIn(removalDir); }); },
      [&] {
        return RunProgram({"awk", "!seen[$0]++", removalNames}, dir + "/awk.out");
      });
  const bool same = CountLines(dir + "/awk.out") == CountLines(removalDir + "/ou.txt");
  std::printf("\nRepeated-name removal: %llu names, %llu distinct%s\n",
              static_cast<unsigned long long>(CountLines(removalNames)),
              static_cast<unsigned long long>(CountLines(removalDir + "/ou.txt")), same ? "" : " (awk disagrees!)");
  Row("removal, wall", Fmt("%.3f s", removal.A(&Cost::wall)), Fmt("awk %.3f s", removal.B(&Cost::wall)),
      removal.Ratio(&Cost::wall), "<= 0.25", removal.Ratio(&Cost::wall) <= 0.25);
  ::unlink((dir + "/awk.out").c_str());
  fs::remove_all(removalDir);

  // --- memory of a run that holds no names ------------------------------------
  for (const std::string& f : {staging, report, names}) ::unlink(f.c_str());
  const std::string small = dir + "/small.txt", large = dir + "/large.txt";
  const std::uint64_t largeLinks = WriteLargeSources(small, large);
  const double smallPeak = PeakMiB(dir, {"run", dir, small});
  const double largePeak = PeakMiB(dir, {"run", dir, large});
  std::printf("\nPeak memory of a run that holds no names (window; brindlemark-batch -q), fresh process, VmHWM\n");
  std::printf("  %-44s %7.1f MiB\n", "1 MiB source", smallPeak);
  std::printf("  %-44s %7.1f MiB   (%llu links, nearly all hosts distinct)\n", "1 GiB source", largePeak,
              static_cast<unsigned long long>(largeLinks));
  Row("growth from 1 MiB to 1 GiB", Fmt("%.1f MiB", largePeak - smallPeak), "", -1, "<= 4 MiB",
      largePeak - smallPeak <= 4);
  // With the history on and -q, the run holds its distinct names for the record.
  fs::remove_all(dir + "/history");
  const double smallHistoryPeak = PeakMiB(dir, {"history-run", dir, small});
  fs::remove_all(dir + "/history");
  const double largeHistoryPeak = PeakMiB(dir, {"history-run", dir, large});
  {
    const RecordedNames recorded = NewestRecordNames(dir + "/history");
    const RunRecord& r = recorded.record;
    const std::uint64_t bytes = recorded.bytes;
    const double perName = GrowthPerName(largeHistoryPeak, smallHistoryPeak, recorded);
    std::printf("  %-44s %7.1f MiB   (%llu distinct names, %.1f MiB of them)\n", "history on, -q, 1 GiB source",
                largeHistoryPeak, static_cast<unsigned long long>(r.names), bytes / 1048576.0);
    Row("history on, -q: (growth - names) / name", Fmt("%.1f B", perName),
        Fmt("%.1f MiB", largeHistoryPeak) + Fmt(" / %.1f MiB", smallHistoryPeak), -1, "<= 16", perName <= 16);
    fs::remove_all(dir + "/history");
  }
  RemovalWithHistoryMemory(dir, small, large);
  for (const std::string& f : {small, large, staging, report, names}) ::unlink(f.c_str());

  NamesMemory(dir, manyDistinct);

  if (!keep) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  } else {
    std::printf("\nkept %s\n", dir.c_str());
  }
  return 0;
}
