#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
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

#ifndef BRINDLEMARK_VERSION
#define BRINDLEMARK_VERSION "1.0"
#endif

namespace {

constexpr const char* kProgram = "brindlemark-batch";

// Options without a short form.
enum : int { kSecureOption = 0x100, kNoSecureOption, kProgressOption, kAgainstOption };

constexpr const char* kUsage =
    "Usage: brindlemark-batch [OPTION]... extract|count [SOURCE]...\n"
    "  or:  brindlemark-batch [OPTION]... changes [--against N] [SOURCE]...\n"
    "  or:  brindlemark-batch [OPTION]... history\n"
    "Run Brindlemark's batch commands without a window.\n"
    "\n"
    "  extract   find the addresses and write the name list\n"
    "  count     find the addresses and write the TIC report\n"
    "  changes   compare the latest run of the sources (default: the data file)\n"
    "              with the run before it: print +NAME for each new name and\n"
    "              -NAME for each name gone, write changes.html (not with -q),\n"
    "              and end with the line \"N new, M gone, K unchanged since TIME\"\n"
    "              on standard error (not with -q)\n"
    "  history   list the recorded runs, newest first, one a line: the record's\n"
    "              number, the time, the addresses, the distinct names and the\n"
    "              sources, between tabs\n"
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

enum class Command { Run, Changes, History };

struct Options {
  Command command = Command::Run;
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

int Usage(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\nTry 'brindlemark-batch --help' for more information.\n";
  return kExitUsage;
}

// A file's name as the messages print it: on a terminal, quoted when it
// holds control characters (TerminalName); elsewhere byte for byte.
std::string Shown(const std::string& path, bool terminal) { return terminal ? TerminalName(path) : path; }

int Failed(std::ostream& err, const FileError& e, bool terminal) {
  err << kProgram << ": " << Shown(e.path, terminal) << ": " << e.Reason() << '\n';
  return kExitFileError;
}

// The exit code when the command line asks for no run: help, version, or a
// usage error.
std::optional<int> ParseArguments(int argc, char** argv, Options& o, std::ostream& out,
                                  std::ostream& err) {
  static const option longOptions[] = {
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
  opterr = 0;
  optind = 0;  // start afresh on every call
  int c;
  while ((c = getopt_long(argc, argv, ":rks:d:pqwhV", longOptions, nullptr)) != -1) {
    const std::string given = argv[optind - 1];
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
      case kAgainstOption: {
        const std::string_view n = optarg;
        std::uint64_t number = 0;
        const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), number);
        if (n.empty() || ec != std::errc() || end != n.data() + n.size() || number == 0)
          return Usage(err, "--against takes a record's number (see 'brindlemark-batch history'), not '" + std::string(n) + "'");
        o.against = number;
        break;
      }
      case 'h': out << kUsage; return kExitDone;
      case 'V': out << "brindlemark-batch (Brindlemark) " BRINDLEMARK_VERSION "\n"; return kExitDone;
      case ':':
        if (given.starts_with("--")) return Usage(err, "option '" + given + "' requires an argument");
        return Usage(err, std::string("option requires an argument -- '") + char(optopt) + "'");
      default:
        // A short option in error is never one of ours; a long one given an argument is.
        for (const option* l = longOptions; l->name; ++l) {
          if (optopt != 0 && l->val == optopt)
            return Usage(err, std::string("option '--") + l->name + "' doesn't allow an argument");
        }
        if (optopt != 0) return Usage(err, std::string("invalid option -- '") + char(optopt) + "'");
        return Usage(err, "unrecognized option '" + given + "'");
    }
  }
  if (optind >= argc) return Usage(err, "missing command: extract, count, changes or history");
  const std::string_view command = argv[optind++];
  if (command == "extract") o.action = BatchAction::ExtractAddresses;
  else if (command == "count") o.action = BatchAction::CountTic;
  else if (command == "changes") o.command = Command::Changes;
  else if (command == "history") o.command = Command::History;
  else return Usage(err, "unknown command '" + std::string(command) + "': extract, count, changes or history");
  if (o.against && o.command != Command::Changes) return Usage(err, "--against is an option of changes");
  if (o.command == Command::History && optind < argc)
    return Usage(err, "extra operand '" + std::string(argv[optind]) + "'");
  for (; optind < argc; ++optind) {
    const std::string source = argv[optind];
    if (source.empty()) return Usage(err, "empty file name for SOURCE");
    if (source == "-" && std::ranges::find(o.sources, source) != o.sources.end())
      return Usage(err, "standard input (-) given twice as SOURCE");
    o.sources.push_back(source);
  }
  return std::nullopt;
}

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

// The first settings file that the run would read and that is a pipe, a
// device or a folder: refused, as a source is, and never waited on.
std::optional<FileError> RefusedSettings(const std::string& folder, const Options& o) {
  std::vector<std::string> read = {kConfFile};
  if (!o.dataDir) read.push_back("sett.txt");
  if (!o.removeRepeats) read.push_back("setr.txt");
  for (const std::string& name : read)
    if (auto e = RefusedSettingsFile(JoinPath(folder, name))) return e;
  return std::nullopt;
}

// The settings as the window's start-up reads them in `folder`, its working
// directory: the data directory (sett.txt, a path relative to that folder),
// the repetition preference (setr.txt) and brindlemark.conf. Options given
// take the place of the files.
std::optional<FileError> LoadSettings(const std::string& folder, const Options& o, RunSettings& into) {
  LoadBrindlemarkConf(JoinPath(folder, kConfFile), into.conf);
  const StoredSettings stored = ReadStoredSettings(folder, native::Exists);
  into.removeRepeats = o.removeRepeats ? *o.removeRepeats : stored.repeats.value.value_or(0);
  if (o.secureAddresses) into.conf.secureAddresses = *o.secureAddresses;
  if (o.dataDir) {
    into.dataDir = JoinPath(*o.dataDir, "");  // ending in a separator
  } else {
    const std::string dirFile = JoinPath(folder, "sett.txt");
    if (auto e = ProbeRegularFile(dirFile)) return e;
    into.dataDir = stored.dataDir;
    if (!IsAbsolutePath(into.dataDir)) into.dataDir = JoinPath(folder, into.dataDir);
  }
  return std::nullopt;
}

// A run watched from the command line: the progress line when it is shown,
// and a signal (Ctrl+C) that cancels the run.
class CommandLineObserver : public RunObserver {
 public:
  CommandLineObserver(ProgressLine& line, bool show, std::function<bool()> signalled)
      : line_(line), show_(show), signalled_(std::move(signalled)) {}
  void StageBegan(BatchStage stage, std::uint64_t size) override {
    if (stage == BatchStage::Source) line_.SetSize(size);
    else line_.SetRemoval(size);
  }
  void SourceBegan(std::size_t index, std::uint64_t) override { line_.SetSource(index); }
  bool Progressed(std::uint64_t bytesRead) override {
    if (signalled_()) return false;
    if (show_) line_.Show(bytesRead);
    return true;
  }

 private:
  ProgressLine& line_;
  bool show_;
  std::function<bool()> signalled_;
};

// The exit code of a run that a signal cancelled.
int Interrupted(std::ostream& err, int signal) {
  err << kProgram << ": interrupted: the files of the data directory are left as they were\n";
  return 128 + signal;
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

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// A record that cannot be read: named on one line, and left out.
void UnreadableRecord(std::ostream& err, const RecordError& e, bool terminal) {
  err << kProgram << ": " << Shown(e.path, terminal) << ": " << e.problem << " (left out)\n";
}

// Flushes the output: a failure to write it is a file error too.
int Flushed(std::ostream& out, std::ostream& err, int code) {
  errno = 0;
  out.flush();
  if (!out) {
    const int e = errno;
    err << kProgram << ": standard output: " << (e ? native::ErrorText(e) : "write error") << '\n';
    return kExitFileError;
  }
  return code;
}

// The history is read while no run writes the data directory: a run's
// rotation removes records.
std::optional<FileError> LockForHistory(const RunSettings& settings, const Options& o, FolderLock& lock) {
  return lock.Take(FolderOf(settings.DataPath("indata.txt")), o.wait);
}

int ListHistory(const RunSettings& settings, const Options& o, std::ostream& out, std::ostream& err,
                bool outIsTerminal, bool errIsTerminal) {
  FolderLock lock;
  if (auto e = LockForHistory(settings, o, lock)) return Failed(err, *e, errIsTerminal);
  const HistoryListing listing = ReadHistory(settings.DataPath(kHistoryFolderName));
  if (listing.folderError) return Failed(err, *listing.folderError, errIsTerminal);
  for (const RecordError& e : listing.unreadable) UnreadableRecord(err, e, errIsTerminal);
  for (const RunRecord& r : listing.records) {
    out << r.number << '\t' << r.time << '\t' << r.addresses << '\t' << r.names;
    for (const std::string& source : r.sources) out << '\t' << Shown(source, outIsTerminal);
    out << '\n';
  }
  return Flushed(out, err, kExitDone);
}

int ShowChanges(const RunSettings& settings, const Options& o, std::ostream& out, std::ostream& err,
                bool outIsTerminal, bool errIsTerminal) {
  std::vector<std::string> sources;
  for (const std::string& s : o.sources) sources.push_back(s == "-" ? s : AbsolutePath(s));
  if (sources.empty()) sources.push_back(AbsolutePath(settings.DataPath("indata.txt")));
  std::string named;
  for (const std::string& s : sources) named += (named.empty() ? "" : " ") + Shown(s, errIsTerminal);
  FolderLock lock;
  if (auto e = LockForHistory(settings, o, lock)) return Failed(err, *e, errIsTerminal);
  const std::string folder = settings.DataPath(kHistoryFolderName);
  const std::string report = o.quiet ? std::string() : settings.DataPath("changes.html");
  // A damaged record is named once and passed over: the pair is chosen
  // again without it.
  std::vector<std::string> passOver;
  for (;;) {
    std::optional<RecordError> unreadable;
    RunPair runs = FindRunsToCompare(folder, &sources, &unreadable, passOver);
    if (unreadable) {
      UnreadableRecord(err, *unreadable, errIsTerminal);
      passOver.push_back(unreadable->path);
    }
    if (!runs.latest) {
      err << kProgram << ": no run of " << named << " in the history\n";
      return kExitFileError;
    }
    if (o.against) {
      runs.previous.reset();
      const HistoryListing listing = ReadHistory(folder);
      for (const RunRecord& r : listing.records)
        if (r.number == *o.against) runs.previous = r;
      if (!runs.previous) {
        for (const RecordError& e : listing.unreadable) {
          if (RecordNumber(FileNameOf(e.path)) == *o.against) {
            UnreadableRecord(err, e, errIsTerminal);
            return kExitFileError;
          }
        }
        err << kProgram << ": no record " << *o.against << " in the history (see 'brindlemark-batch history')\n";
        return kExitFileError;
      }
      if (runs.previous->path == runs.latest->path) {
        err << kProgram << ": record " << *o.against << " is the latest run of " << named
            << " itself: give an earlier one\n";
        return kExitFileError;
      }
    } else if (!runs.previous) {
      if (unreadable) continue;
      err << kProgram << ": no earlier run of " << named << " to compare the run of " << runs.latest->time
          << " with\n";
      return kExitFileError;
    }
    bool printed = false;
    const ChangesOutcome outcome = WriteChanges(
        *runs.latest, *runs.previous, report, ReportCounterUrls(settings.conf), ChangesReportTexts{},
        [&](char sign, std::string_view name) {
          out << sign << (outIsTerminal ? TerminalName(name) : std::string(name)) << '\n';
          printed = true;
        });
    if (outcome.recordError) {
      UnreadableRecord(err, *outcome.recordError, errIsTerminal);
      // Another pair, unless names were printed already or the record was
      // the one asked for.
      if (printed || (o.against && outcome.recordError->path == runs.previous->path)) return kExitFileError;
      passOver.push_back(outcome.recordError->path);
      continue;
    }
    if (outcome.error) return Failed(err, *outcome.error, errIsTerminal);
    if (o.printPath && !report.empty()) out << report << '\n';
    const int code = Flushed(out, err, kExitDone);
    if (!o.quiet) {
      if (DifferentSecureSettings(*runs.latest, *runs.previous)) {
        const auto setting = [](const RunRecord& r) { return *r.secure ? "with https: links" : "without https: links"; };
        err << kProgram << ": the runs were made with different https settings: run " << runs.latest->number << ' '
            << setting(*runs.latest) << ", run " << runs.previous->number << ' ' << setting(*runs.previous) << '\n';
      }
      err << outcome.counts.added << " new, " << outcome.counts.gone << " gone, " << outcome.counts.unchanged
          << " unchanged since " << runs.previous->time << '\n';
    }
    return code;
  }
}

}  // namespace

int RunBatchCommand(int argc, char** argv, std::ostream& out, std::ostream& err, bool errIsTerminal,
                    const volatile std::sig_atomic_t* interrupted, bool outIsTerminal) {
  const auto signalled = [interrupted] { return interrupted != nullptr && *interrupted != 0; };
  Options o;
  if (auto code = ParseArguments(argc, argv, o, out, err)) return *code;
  std::optional<std::string> folder = o.settingsDir ? o.settingsDir : DefaultSettingsFolder();
  if (!folder) return Usage(err, "HOME is not set: name the settings folder with --settings");

  RunSettings settings;
  if (auto e = RefusedSettings(*folder, o)) return Failed(err, *e, errIsTerminal);
  if (auto e = LoadSettings(*folder, o, settings)) {
    Failed(err, *e, errIsTerminal);
    if (o.settingsDir) {
      err << kProgram << ": no data directory in the settings folder " << Shown(*folder, errIsTerminal)
          << ": check the folder's name, or give --data-dir\n";
    } else {
      err << kProgram << ": no data directory chosen yet in " << Shown(*folder, errIsTerminal)
          << ": start brindlemark once, or give --data-dir\n";
    }
    return kExitFileError;
  }
  for (const std::string& key : settings.conf.refusedTemplates) {
    err << kProgram << ": " << Shown(JoinPath(*folder, kConfFile), errIsTerminal) << ": " << key
        << " holds no {host}: not used, the default address is\n";
  }
  if (o.command == Command::History) return ListHistory(settings, o, out, err, outIsTerminal, errIsTerminal);
  if (o.command == Command::Changes) return ShowChanges(settings, o, out, err, outIsTerminal, errIsTerminal);
  BatchRequest request = BuildBatchRequest(settings, o.action, o.sources);
  // The run opens each source once, a regular file only, before it touches
  // anything else; "-" is standard input, read once.
  if (auto in = std::ranges::find(request.sources, "-"); in != request.sources.end()) {
    if (native::StandardInputWasClosed())
      return Failed(err, FileError{FileAction::Read, "-", native::kStandardInputClosed}, errIsTerminal);
    request.openSource = native::StandardInput();
    request.openSourceIndex = static_cast<std::size_t>(in - request.sources.begin());
  }
  request.waitForOtherRun = o.wait;
  // The distinct names are counted only for the summary: a quiet run holds no names.
  request.countDistinctNames = !o.quiet;
  std::vector<std::string> shownSources;
  for (const std::string& source : request.sources) shownSources.push_back(Shown(source, errIsTerminal));
  ProgressLine progress(err, shownSources, errIsTerminal && !o.progress);
  CommandLineObserver observer(progress, o.progress || (errIsTerminal && !o.quiet), signalled);
  std::optional<BatchOutcome> ran;
  try {
    ran.emplace(RunBatch(request, observer));
  } catch (const std::bad_alloc& e) {
    // The run's files were given up as the exception left it.
    progress.Clear();
    return OutOfMemory(err, e);
  }
  const BatchOutcome& outcome = *ran;
  progress.Clear();
  // A cancelled run, or a read or a wait for the lock that the signal cut short.
  if (outcome.previousSetRestored)
    err << kProgram << ": the files of the last run did not reach the disk whole (a power failure?); "
        << "the files of the data directory are back as they were before it\n";
  if (!outcome.journalSetAside.empty())
    err << kProgram << ": " << Shown(outcome.journalSetAside, errIsTerminal)
        << ": not a journal of this program, or damaged: removed, the files it names left as they are\n";
  if ((outcome.error || outcome.cancelled) && signalled()) return Interrupted(err, *interrupted);
  if (outcome.error) return Failed(err, *outcome.error, errIsTerminal);
  if (outcome.historyError) {
    err << kProgram << ": the run is done, but its record could not be kept in the history: "
        << Shown(outcome.historyError->path, errIsTerminal) << ": " << outcome.historyError->Reason() << '\n';
  }

  if (!o.quiet) {
    const std::size_t distinct = outcome.distinctNames.value_or(0);
    out << Counted(static_cast<std::size_t>(outcome.addressCount), "address", "addresses") << " found, "
        << Counted(distinct, "distinct name", "distinct names") << ", "
        << Counted(RunFiles::Written(outcome.removed), "file", "files") << " written\n";
  }
  if (!o.quiet && outcome.secureLeftOut > 0 && request.schemes == AddressSchemes::Http) {
    err << kProgram << ": " << (outcome.addressCount == 0 ? "no http: addresses; " : "") << "skipped "
        << Counted(outcome.secureLeftOut, "https: link", "https: links") << " to "
        << Counted(outcome.secureHostsLeftOut, "host", "hosts") << ": --secure finds them too\n";
  } else if (!o.quiet && outcome.addressCount == 0) {
    err << kProgram << ": no addresses found in";
    for (const std::string& source : shownSources) err << ' ' << source;
    err << '\n';
  }
  if (o.printPath) out << outcome.fileToShow << '\n';
  errno = 0;
  out.flush();
  if (!out) {
    const int code = errno;
#ifdef SIGPIPE
    // The reader went away (| head -1) once the files were in place: quiet,
    // as a program that SIGPIPE ended.
    if (signalled() && *interrupted == SIGPIPE) return 128 + SIGPIPE;
#endif
    err << kProgram << ": standard output: " << (code ? native::ErrorText(code) : "write error")
        << " (the files were written)\n";
    return kExitFileError;
  }
  return kExitDone;
}
