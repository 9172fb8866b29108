#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/progress_line.h"
#include "cli/terminal_name.h"
#include "platform/native_file.h"
#include "platform/paths.h"
#include "platform/whole_files.h"
#include "report/batch_run.h"
#include "report/changes_report.h"
#include "report/name_set.h"
#include "report/run_history.h"
#include "settings/run_request.h"
#include "settings/settings.h"
#include "store/folder_lock.h"
#include "texts/interface_text.h"

#ifndef BRINDLEMARK_VERSION
#define BRINDLEMARK_VERSION "1.0"
#endif

namespace {

constexpr const char* kProgram = "brindlemark-batch";

// Options without a short form.
enum : int { kSecureOption = 0x100, kNoSecureOption, kProgressOption, kAgainstOption };

// The help's part after the commands' lines: what a run reads and writes,
// the options, the exit status.
constexpr const char* kUsageAfterCommands =
    "\n"
    "Every run that completes is recorded in the folder history of the data\n"
    "directory (its distinct names, one a line); history_runs in brindlemark.conf\n"
    "sets how many runs are kept (default 50; 0 records none). changes and\n"
    "history read it while no run writes the data directory (see --wait); a\n"
    "record that cannot be read is named on standard error and left out.\n"
    "\n"
    "Without SOURCE the data file indata.txt of the data directory is read, as by\n"
    "the window's data-file commands; with SOURCE that file is read, as by the\n"
    "chosen-file commands; SOURCE - reads standard input (once at most). Several\n"
    "SOURCEs are read in the order given as one source, a file's last line ended\n"
    "before the next file's first. A source must be a regular file (or standard\n"
    "input); one that cannot be read stops the run before any file is written.\n"
    "The files go to the data directory:\n"
    "outdata.txt, o.txt and out.html, and after a removal of repeated names also\n"
    "ou.txt and oud.html. They replace the previous ones together, all or none,\n"
    "once the run has written them all whole: a run that fails or is ended by a\n"
    "signal leaves them as they were.\n"
    "One run at a time writes a data directory, brindlemark's window included.\n"
    "\n"
    "  -r, --remove-repeats  remove repeated names\n"
    "  -k, --keep-repeats    keep repeated names\n"
    "                          (default: the repetition preference in setr.txt)\n"
    "      --secure          find addresses that begin with https: or HTTPS: too\n"
    "      --no-secure       find only those that begin with http: or HTTP:\n"
    "                          (default: secure_addresses in brindlemark.conf, 0)\n"
    "  -s, --settings=DIR    read sett.txt, setr.txt and brindlemark.conf in DIR\n"
#ifdef _WIN32
    "                          (default: the current folder)\n"
#else
    "                          (default: ${XDG_CONFIG_HOME:-$HOME/.config}/brindlemark)\n"
#endif
    "  -d, --data-dir=DIR    use DIR as the data directory, not the one in sett.txt\n"
    "  -p, --print-path      print the path of the file the window would show\n"
    "  -q, --quiet           print no summary and no progress line\n"
    "      --progress        show the progress line also when standard error is\n"
    "                          not a terminal (a line per step), and with -q\n"
    "      --against=N       changes: compare with the run of record N (its number\n"
    "                          in the history list), whatever its sources\n"
    "  -w, --wait            when another run is writing the data directory, wait\n"
    "                          for it to end (default: exit 1 at once)\n"
    "  -h, --help            display this help and exit\n"
    "  -V, --version         output version information and exit\n"
    "\n"
    "The summary line gives the addresses found, the distinct names among them\n"
    "(distinct lines of outdata.txt) and the number of files written.\n"
#ifdef _WIN32
    "Names on the command line may hold any characters. Messages are written to a\n"
    "console in Unicode, and to a pipe or a file in UTF-8 (no byte-order mark),\n"
    "with CR LF line ends.\n"
#endif
    "\n"
    "Exit status:\n"
    " 0    done (changes: with changes or without)\n"
    " 1    a file could not be read or written, or another run is writing the\n"
    "        data directory (without --wait); changes: no earlier run to compare\n"
    "        with\n"
    " 2    bad usage\n"
    " 128+N  interrupted by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP, 141\n"
    "        SIGPIPE...): the run was cancelled and the previous files are kept\n";

struct Subcommand;

struct Options {
  const Subcommand* command = nullptr;
  BatchAction action = BatchAction::ExtractAddresses;
  std::vector<std::string> sources;  // the chosen-file layout when any; changes: the run's sources
  std::optional<std::int32_t> removeRepeats;
  std::optional<bool> secureAddresses;
  std::optional<std::string> settingsDir;
  std::optional<std::string> dataDir;
  bool printPath = false;
  bool quiet = false;
  bool progress = false;  // the progress line also off a terminal
  bool wait = false;
  std::optional<std::uint64_t> against;  // changes: the record to compare with
};

// Where a command prints, and the signal that cancels it.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal;
  bool errIsTerminal;
  const volatile std::sig_atomic_t* interrupted;

  bool Signalled() const { return interrupted != nullptr && *interrupted != 0; }
};

// The words after the command: nullopt when they are right (and kept in the
// options), else the exit code of a usage error.
using Operands = std::span<char* const>;
using ParseOperands = std::optional<int> (*)(Options&, Operands, std::ostream& err);
// Runs the command with the settings read; returns the exit code.
using RunCommand = int (*)(const RunSettings&, const Options&, const Console&);

// A command of brindlemark-batch: a row of kSubcommands.
struct Subcommand {
  std::string_view name;
  // Its line in the usage, after "brindlemark-batch [OPTION]... "; the rows
  // that share a line show it once.
  std::string_view usage;
  std::string_view help;  // its lines in the help
  ParseOperands parse;
  RunCommand run;
};

int Usage(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\nTry 'brindlemark-batch --help' for more information.\n";
  return kExitUsage;
}

// A file's name as the messages print it: on a terminal, quoted when it
// holds control characters (TerminalName); elsewhere byte for byte.
std::string Shown(const std::string& path, bool terminal) { return terminal ? TerminalName(path) : path; }

int Failed(std::ostream& err, const FileError& e, bool terminal) {
  err << kProgram << ": " << Shown(e.path, terminal) << ": " << PlainReasonText(e.code) << '\n';
  return kExitFileError;
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// A record that cannot be read: named on one line, and left out.
void UnreadableRecord(const Console& c, const RecordError& e) {
  c.err << kProgram << ": " << Shown(e.path, c.errIsTerminal) << ": " << e.problem << " (left out)\n";
}

// Flushes the output: a failure to write it is a file error too. After a
// run (`written`), the message says that the files are in place, and a
// reader that went away (| head -1) ends the program quietly, as SIGPIPE
// would.
int Flushed(const Console& c, int code, bool written = false) {
  errno = 0;
  c.out.flush();
  if (c.out) return code;
  const int e = errno;
#ifdef SIGPIPE
  if (written && c.Signalled() && *c.interrupted == SIGPIPE) return 128 + SIGPIPE;
#endif
  c.err << kProgram << ": standard output: " << (e ? PlainReasonText(e) : "write error")
        << (written ? " (the files were written)\n" : "\n");
  return kExitFileError;
}

// The exit code of a run that a signal cancelled.
int Interrupted(std::ostream& err, int signal) {
  err << kProgram << ": interrupted: the files of the data directory are left as they were\n";
  return 128 + signal;
}

// --- the command line ------------------------------------------------------

// clang-format off
const option kLongOptions[] = {
    {"remove-repeats", no_argument, nullptr, 'r'},
    {"keep-repeats", no_argument, nullptr, 'k'},
    {"secure", no_argument, nullptr, kSecureOption},
    {"no-secure", no_argument, nullptr, kNoSecureOption},
    {"settings", required_argument, nullptr, 's'},
    {"data-dir", required_argument, nullptr, 'd'},
    {"print-path", no_argument, nullptr, 'p'},
    {"quiet", no_argument, nullptr, 'q'},
    {"progress", no_argument, nullptr, kProgressOption},
    {"wait", no_argument, nullptr, 'w'},
    {"against", required_argument, nullptr, kAgainstOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// clang-format on

std::string UsageText();

// An option that getopt did not take: one not known, one that lacks its
// argument, or one given an argument that it does not take.
int BadOption(int c, const std::string& given, std::ostream& err) {
  if (c == ':') {
    if (given.starts_with("--")) return Usage(err, "option '" + given + "' requires an argument");
    return Usage(err, std::string("option requires an argument -- '") + char(optopt) + "'");
  }
  // A short option in error is never one of ours; a long one given an argument is.
  for (const option* l = kLongOptions; l->name; ++l) {
    if (optopt != 0 && l->val == optopt)
      return Usage(err, std::string("option '--") + l->name + "' doesn't allow an argument");
  }
  if (optopt != 0) return Usage(err, std::string("invalid option -- '") + char(optopt) + "'");
  return Usage(err, "unrecognized option '" + given + "'");
}

std::optional<int> ParseAgainst(std::string_view n, Options& o, std::ostream& err) {
  std::uint64_t number = 0;
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), number);
  if (n.empty() || ec != std::errc() || end != n.data() + n.size() || number == 0)
    return Usage(err,
                 "--against takes a record's number (see 'brindlemark-batch history'), not '" + std::string(n) + "'");
  o.against = number;
  return std::nullopt;
}

// One option that getopt gave: nullopt to go on, else the exit code (help,
// version, a usage error).
std::optional<int> ParseOption(int c, const std::string& given, Options& o, std::ostream& out, std::ostream& err) {
  switch (c) {
    case 'r': o.removeRepeats = 1; break;
    case 'k': o.removeRepeats = 0; break;
    case kSecureOption: o.secureAddresses = true; break;
    case kNoSecureOption: o.secureAddresses = false; break;
    case 's':
    case 'd':
      if (*optarg == '\0')
        return Usage(err, std::string("empty folder name for ") + (c == 's' ? "--settings" : "--data-dir"));
      (c == 's' ? o.settingsDir : o.dataDir) = optarg;
      break;
    case 'p': o.printPath = true; break;
    case 'q': o.quiet = true; break;
    case kProgressOption: o.progress = true; break;
    case 'w': o.wait = true; break;
    case kAgainstOption: return ParseAgainst(optarg, o, err);
    case 'h': out << UsageText(); return kExitDone;
    case 'V': out << "brindlemark-batch (Brindlemark) " BRINDLEMARK_VERSION "\n"; return kExitDone;
    default: return BadOption(c, given, err);
  }
  return std::nullopt;
}

// "extract, count, changes or history"
std::string CommandNames();
const Subcommand* FindCommand(std::string_view name);

// The exit code when the command line asks for no run: help, version, or a
// usage error.
std::optional<int> ParseArguments(int argc, char** argv, Options& o, std::ostream& out, std::ostream& err) {
  opterr = 0;
  optind = 0;  // start afresh on every call
  int c;
  while ((c = getopt_long(argc, argv, ":rks:d:pqwhV", kLongOptions, nullptr)) != -1) {
    if (auto code = ParseOption(c, argv[optind - 1], o, out, err)) return code;
  }
  if (optind >= argc) return Usage(err, "missing command: " + CommandNames());
  const std::string_view name = argv[optind++];
  if (!(o.command = FindCommand(name)))
    return Usage(err, "unknown command '" + std::string(name) + "': " + CommandNames());
  return o.command->parse(o, Operands(argv + optind, argv + argc), err);
}

// --- the commands' operands --------------------------------------------------

std::optional<int> NoAgainst(const Options& o, std::ostream& err) {
  if (o.against) return Usage(err, "--against is an option of changes");
  return std::nullopt;
}

std::optional<int> ParseSources(Options& o, Operands operands, std::ostream& err) {
  for (const char* operand : operands) {
    const std::string source = operand;
    if (source.empty()) return Usage(err, "empty file name for SOURCE");
    if (source == "-" && std::ranges::find(o.sources, source) != o.sources.end())
      return Usage(err, "standard input (-) given twice as SOURCE");
    o.sources.push_back(source);
  }
  return std::nullopt;
}

template <BatchAction action>
std::optional<int> ParseRun(Options& o, Operands operands, std::ostream& err) {
  o.action = action;
  if (auto code = NoAgainst(o, err)) return code;
  return ParseSources(o, operands, err);
}

std::optional<int> ParseHistory(Options& o, Operands operands, std::ostream& err) {
  if (auto code = NoAgainst(o, err)) return code;
  if (!operands.empty()) return Usage(err, "extra operand '" + std::string(operands.front()) + "'");
  return std::nullopt;
}

// --- the settings ------------------------------------------------------------

// The folder where the window keeps its settings and runs: the one its
// launcher enters.
std::optional<std::string> DefaultSettingsFolder() {
#ifdef _WIN32
  // On Windows the window keeps its settings in the folder it is started in.
  return std::string(".");
#endif
  if (auto xdg = native::Environment("XDG_CONFIG_HOME"); xdg && !xdg->empty()) return JoinPath(*xdg, "brindlemark");
  if (auto home = native::Environment("HOME")) return JoinPath(*home, ".config/brindlemark");
  return std::nullopt;
}

// The data directory that "sett.txt" names, read once: its path, or why it
// cannot be read.
struct DataDirSetting {
  std::string path;
  std::optional<FileError> error;
};

// The settings as the window's start-up reads them in `folder`, its working
// directory: the data directory (sett.txt, a path relative to that folder),
// the repetition preference (setr.txt) and brindlemark.conf. Options given
// take the place of the files, which are then not read. A settings file
// that is a pipe, a device or a folder is refused, as a source is, and
// never waited on: the first such file, in the order brindlemark.conf,
// sett.txt, setr.txt, is the error, before any other.
std::optional<FileError> LoadSettings(const std::string& folder, const Options& o, RunSettings& into) {
  const std::string conf = JoinPath(folder, kConfFile);
  if (auto e = RefusedSettingsFile(conf)) return e;
  DataDirSetting dataDir;
  if (!o.dataDir) {
    std::optional<std::string> line = ReadSettingPath(JoinPath(folder, "sett.txt"), &dataDir.error);
    if (dataDir.error && dataDir.error->code == native::kNotRegularFile) return dataDir.error;
    dataDir.path = line.value_or("");
  }
  const std::string repeats = JoinPath(folder, "setr.txt");
  if (!o.removeRepeats)
    if (auto e = RefusedSettingsFile(repeats)) return e;
  LoadBrindlemarkConf(conf, into.conf);
  into.removeRepeats = o.removeRepeats ? *o.removeRepeats : ReadSettingInt(repeats).value_or(0);
  if (o.secureAddresses) into.conf.secureAddresses = *o.secureAddresses;
  if (o.dataDir) {
    into.dataDir = JoinPath(*o.dataDir, "");  // ending in a separator
    return std::nullopt;
  }
  if (dataDir.error) return dataDir.error;
  into.dataDir = IsAbsolutePath(dataDir.path) ? dataDir.path : JoinPath(folder, dataDir.path);
  return std::nullopt;
}

// The settings of the run, or the exit code when they cannot be had; what
// brindlemark.conf holds that is not used is said.
std::optional<int> ReadSettings(const Options& o, const Console& c, RunSettings& settings) {
  std::optional<std::string> folder = o.settingsDir ? o.settingsDir : DefaultSettingsFolder();
  if (!folder) return Usage(c.err, "HOME is not set: name the settings folder with --settings");
  if (auto e = LoadSettings(*folder, o, settings)) {
    Failed(c.err, *e, c.errIsTerminal);
    if (e->code == native::kNotRegularFile) return kExitFileError;
    if (o.settingsDir) {
      c.err << kProgram << ": no data directory in the settings folder " << Shown(*folder, c.errIsTerminal)
            << ": check the folder's name, or give --data-dir\n";
    } else {
      c.err << kProgram << ": no data directory chosen yet in " << Shown(*folder, c.errIsTerminal)
            << ": start brindlemark once, or give --data-dir\n";
    }
    return kExitFileError;
  }
  for (const std::string& key : settings.conf.refusedTemplates) {
    c.err << kProgram << ": " << Shown(JoinPath(*folder, kConfFile), c.errIsTerminal) << ": " << key
          << " holds no {host}: not used, the default address is\n";
  }
  return std::nullopt;
}

// --- history -----------------------------------------------------------------

// The history is read while no run writes the data directory: a run's
// rotation removes records.
std::optional<FileError> LockForHistory(const RunSettings& settings, const Options& o, FolderLock& lock) {
  return lock.Take(FolderOf(settings.DataPath("indata.txt")), o.wait);
}

int ListHistory(const RunSettings& settings, const Options& o, const Console& c) {
  FolderLock lock;
  if (auto e = LockForHistory(settings, o, lock)) return Failed(c.err, *e, c.errIsTerminal);
  const HistoryListing listing = ReadHistory(settings.DataPath(kHistoryFolderName));
  if (listing.folderError) return Failed(c.err, *listing.folderError, c.errIsTerminal);
  for (const RecordError& e : listing.unreadable) UnreadableRecord(c, e);
  for (const RunRecord& r : listing.records) {
    c.out << r.number << '\t' << r.time << '\t' << r.addresses << '\t' << r.names;
    for (const std::string& source : r.sources) c.out << '\t' << Shown(source, c.outIsTerminal);
    c.out << '\n';
  }
  return Flushed(c, kExitDone);
}

// --- changes -----------------------------------------------------------------

// The changes command: the latest run of the sources against the run before
// it (or record --against), under the lock of the data directory. A damaged
// record is named once and passed over: the pair is chosen again without it.
class ChangesCommand {
 public:
  ChangesCommand(const RunSettings& settings, const Options& o, const Console& c) : settings_(settings), o_(o), c_(c) {
    for (const std::string& s : o.sources) sources_.push_back(s == "-" ? s : AbsolutePath(s));
    if (sources_.empty()) sources_.push_back(AbsolutePath(settings.DataPath("indata.txt")));
    for (const std::string& s : sources_) named_ += (named_.empty() ? "" : " ") + Shown(s, c.errIsTerminal);
  }

  int Run() {
    FolderLock lock;
    if (auto e = LockForHistory(settings_, o_, lock)) return Failed(c_.err, *e, c_.errIsTerminal);
    for (;;) {
      RunPair runs;
      if (std::optional<int> code = ChooseRuns(runs)) {
        if (*code == kTryAgain) continue;
        return *code;
      }
      if (std::optional<int> code = Compare(runs)) return *code;
    }
  }

 private:
  static constexpr int kTryAgain = -1;

  int NotFound(const std::string& what) {
    c_.err << kProgram << ": " << what << '\n';
    return kExitFileError;
  }

  // The pair to compare, or the exit code (kTryAgain: a record was passed over).
  std::optional<int> ChooseRuns(RunPair& runs) {
    std::optional<RecordError> unreadable;
    runs = FindRunsToCompare(folder_, &sources_, &unreadable, passOver_);
    if (unreadable) {
      UnreadableRecord(c_, *unreadable);
      passOver_.push_back(unreadable->path);
    }
    if (!runs.latest) return NotFound("no run of " + named_ + " in the history");
    if (o_.against) return TakeAgainst(runs);
    if (runs.previous) return std::nullopt;
    if (unreadable) return kTryAgain;
    return NotFound("no earlier run of " + named_ + " to compare the run of " + runs.latest->time + " with");
  }

  // The record asked for as the earlier run.
  std::optional<int> TakeAgainst(RunPair& runs) {
    const std::uint64_t against = *o_.against;
    runs.previous.reset();
    const HistoryListing listing = ReadHistory(folder_);
    for (const RunRecord& r : listing.records)
      if (r.number == against) runs.previous = r;
    if (!runs.previous) {
      for (const RecordError& e : listing.unreadable) {
        if (RecordNumber(FileNameOf(e.path)) == against) {
          UnreadableRecord(c_, e);
          return kExitFileError;
        }
      }
      return NotFound("no record " + std::to_string(against) + " in the history (see 'brindlemark-batch history')");
    }
    if (runs.previous->path == runs.latest->path)
      return NotFound("record " + std::to_string(against) + " is the latest run of " + named_ +
                      " itself: give an earlier one");
    return std::nullopt;
  }

  // Prints the names and writes the page: the exit code, or nullopt to
  // choose another pair without a record that could not be read.
  std::optional<int> Compare(const RunPair& runs) {
    bool printed = false;
    const ChangesOutcome outcome =
        WriteChanges(*runs.latest, *runs.previous, report_, ReportCounterUrls(settings_.conf), ChangesWords(kEnglish),
                     [&](char sign, std::string_view name) {
                       c_.out << sign << (c_.outIsTerminal ? TerminalName(name) : std::string(name)) << '\n';
                       printed = true;
                     });
    if (outcome.recordError) {
      UnreadableRecord(c_, *outcome.recordError);
      // Another pair, unless names were printed already or the record was
      // the one asked for.
      if (printed || (o_.against && outcome.recordError->path == runs.previous->path)) return kExitFileError;
      passOver_.push_back(outcome.recordError->path);
      return std::nullopt;
    }
    if (outcome.error) return Failed(c_.err, *outcome.error, c_.errIsTerminal);
    if (o_.printPath && !report_.empty()) c_.out << report_ << '\n';
    const int code = Flushed(c_, kExitDone);
    if (!o_.quiet) Summarise(runs, outcome.counts);
    return code;
  }

  void Summarise(const RunPair& runs, const RunComparison& counts) {
    const RunRecord& latest = *runs.latest;
    const RunRecord& previous = *runs.previous;
    if (DifferentSecureSettings(latest, previous)) {
      const auto setting = [](const RunRecord& r) { return *r.secure ? "with https: links" : "without https: links"; };
      c_.err << kProgram << ": the runs were made with different https settings: run " << latest.number << ' '
             << setting(latest) << ", run " << previous.number << ' ' << setting(previous) << '\n';
    }
    c_.err << counts.added << " new, " << counts.gone << " gone, " << counts.unchanged << " unchanged since "
           << previous.time << '\n';
  }

  const RunSettings& settings_;
  const Options& o_;
  const Console& c_;
  std::vector<std::string> sources_;
  std::string named_;  // the sources as the messages name them
  const std::string folder_ = settings_.DataPath(kHistoryFolderName);
  const std::string report_ = o_.quiet ? std::string() : settings_.DataPath("changes.html");
  std::vector<std::string> passOver_;
};

int ShowChanges(const RunSettings& settings, const Options& o, const Console& c) {
  return ChangesCommand(settings, o, c).Run();
}

// --- extract and count -------------------------------------------------------

// A run watched from the command line: the progress line when it is shown,
// and a signal (Ctrl+C) that cancels the run.
class CommandLineObserver : public RunObserver {
 public:
  CommandLineObserver(ProgressLine& line, bool show, const Console& console)
      : line_(line), show_(show), console_(console) {}
  void StageBegan(BatchStage stage, std::uint64_t size) override {
    if (stage == BatchStage::Source) line_.SetSize(size);
    else line_.SetRemoval(size);
  }
  void SourceBegan(std::size_t index, std::uint64_t) override { line_.SetSource(index); }
  bool Progressed(std::uint64_t bytesRead) override {
    if (console_.Signalled()) return false;
    if (show_) line_.Show(bytesRead);
    return true;
  }

 private:
  ProgressLine& line_;
  bool show_;
  const Console& console_;
};

// The request of an extract or count command, or the exit code when it
// cannot be made. The run opens each source once, a regular file only,
// before it touches anything else; "-" is standard input, read once.
std::optional<int> MakeRequest(const RunSettings& settings, const Options& o, const Console& c, BatchRequest& request) {
  request = BuildBatchRequest(settings, o.action, o.sources);
  if (auto in = std::ranges::find(request.sources, "-"); in != request.sources.end()) {
    if (native::StandardInputWasClosed())
      return Failed(c.err, FileError{FileAction::Read, "-", native::kStandardInputClosed}, c.errIsTerminal);
    request.openSource = native::StandardInput();
    request.openSourceIndex = static_cast<std::size_t>(in - request.sources.begin());
  }
  request.waitForOtherRun = o.wait;
  // The distinct names are counted only for the summary: a quiet run holds no names.
  request.countDistinctNames = !o.quiet;
  return std::nullopt;
}

// What the settling before the run found, and what went wrong: the exit
// code when the run did not complete.
std::optional<int> SayWhatWentWrong(const BatchOutcome& outcome, const Console& c) {
  if (outcome.previousSetRestored)
    c.err << kProgram << ": the files of the last run did not reach the disk whole (a power failure?); "
          << "the files of the data directory are back as they were before it\n";
  if (!outcome.journalSetAside.empty())
    c.err << kProgram << ": " << Shown(outcome.journalSetAside, c.errIsTerminal)
          << ": not a journal of this program, or damaged: removed, the files it names left as they are\n";
  // A cancelled run, or a read or a wait for the lock that the signal cut short.
  if ((outcome.error || outcome.cancelled) && c.Signalled()) return Interrupted(c.err, *c.interrupted);
  if (outcome.error) return Failed(c.err, *outcome.error, c.errIsTerminal);
  if (outcome.historyError) {
    c.err << kProgram << ": the run is done, but its record could not be kept in the history: "
          << Shown(outcome.historyError->path, c.errIsTerminal) << ": " << PlainReasonText(outcome.historyError->code)
          << '\n';
  }
  return std::nullopt;
}

// The summary line, and what the run passed over or did not find.
void Summarise(const BatchOutcome& outcome, const BatchRequest& request, const std::vector<std::string>& shownSources,
               const Console& c) {
  const std::size_t distinct = outcome.distinctNames.value_or(0);
  c.out << Counted(static_cast<std::size_t>(outcome.addressCount), "address", "addresses") << " found, "
        << Counted(distinct, "distinct name", "distinct names") << ", "
        << Counted(RunFiles::Written(outcome.removed), "file", "files") << " written\n";
  if (outcome.secureLeftOut > 0 && request.schemes == AddressSchemes::Http) {
    c.err << kProgram << ": " << (outcome.addressCount == 0 ? "no http: addresses; " : "") << "skipped "
          << Counted(outcome.secureLeftOut, "https: link", "https: links") << " to "
          << Counted(outcome.secureHostsLeftOut, "host", "hosts") << ": --secure finds them too\n";
  } else if (outcome.addressCount == 0) {
    c.err << kProgram << ": no addresses found in";
    for (const std::string& source : shownSources) c.err << ' ' << source;
    c.err << '\n';
  }
}

int RunFilesCommand(const RunSettings& settings, const Options& o, const Console& c) {
  BatchRequest request;
  if (auto code = MakeRequest(settings, o, c, request)) return *code;
  std::vector<std::string> shownSources;
  for (const std::string& source : request.sources) shownSources.push_back(Shown(source, c.errIsTerminal));
  ProgressLine progress(c.err, shownSources, c.errIsTerminal && !o.progress);
  CommandLineObserver observer(progress, o.progress || (c.errIsTerminal && !o.quiet), c);
  std::optional<BatchOutcome> ran;
  try {
    ran.emplace(RunBatch(request, observer));
  } catch (const std::bad_alloc& e) {
    // The run's files were given up as the exception left it.
    progress.Clear();
    return OutOfMemory(c.err, e);
  }
  progress.Clear();
  if (auto code = SayWhatWentWrong(*ran, c)) return *code;
  if (!o.quiet) Summarise(*ran, request, shownSources, c);
  if (o.printPath) c.out << ran->fileToShow << '\n';
  return Flushed(c, kExitDone, true);
}

// --- the commands --------------------------------------------------------------

// A new command is a row here: its name, its usage line, its help, its
// operands' parser and what it runs.
// clang-format off
constexpr Subcommand kSubcommands[] = {
    {"extract", "extract|count [SOURCE]...", "  extract   find the addresses and write the name list\n",
     ParseRun<BatchAction::ExtractAddresses>, RunFilesCommand},
    {"count", "extract|count [SOURCE]...", "  count     find the addresses and write the TIC report\n",
     ParseRun<BatchAction::CountTic>, RunFilesCommand},
    {"changes", "changes [--against N] [SOURCE]...",
     "  changes   compare the latest run of the sources (default: the data file)\n"
     "              with the run before it: print +NAME for each new name and\n"
     "              -NAME for each name gone, write changes.html (not with -q),\n"
     "              and end with the line \"N new, M gone, K unchanged since TIME\"\n"
     "              on standard error (not with -q)\n",
     ParseSources, ShowChanges},
    {"history", "history",
     "  history   list the recorded runs, newest first, one a line: the record's\n"
     "              number, the time, the addresses, the distinct names and the\n"
     "              sources, between tabs\n",
     ParseHistory, ListHistory},
};
// clang-format on

std::string UsageText() {
  std::string text;
  std::string_view shown;
  for (const Subcommand& command : kSubcommands) {
    if (command.usage == shown) continue;
    text += text.empty() ? "Usage: " : "  or:  ";
    text += "brindlemark-batch [OPTION]... " + std::string(command.usage) + '\n';
    shown = command.usage;
  }
  text += "Run Brindlemark's batch commands without a window.\n\n";
  for (const Subcommand& command : kSubcommands) text += command.help;
  return text + kUsageAfterCommands;
}

std::string CommandNames() {
  std::string names;
  const std::size_t count = std::size(kSubcommands);
  for (std::size_t i = 0; i < count; ++i)
    names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(kSubcommands[i].name);
  return names;
}

const Subcommand* FindCommand(std::string_view name) {
  for (const Subcommand& command : kSubcommands)
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace

int OutOfMemory(std::ostream& err, const std::bad_alloc& e) {
  err << kProgram << ": out of memory";
  if (const auto* names = dynamic_cast<const NamesOutOfMemory*>(&e)) {
    err << " for the distinct names: " << names->names << " held, in " << (names->bytes >> 20)
        << " MiB; more did not fit";
  }
  err << " (the files of the data directory are left as they were)\n";
  return kExitFileError;
}

int RunBatchCommand(int argc, char** argv, std::ostream& out, std::ostream& err, bool errIsTerminal,
                    const volatile std::sig_atomic_t* interrupted, bool outIsTerminal) {
  const Console console{out, err, outIsTerminal, errIsTerminal, interrupted};
  Options o;
  if (auto code = ParseArguments(argc, argv, o, out, err)) return *code;
  RunSettings settings;
  if (auto code = ReadSettings(o, console, settings)) return *code;
  return o.command->run(settings, o, console);
}
