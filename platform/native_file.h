// The operating system's side of files: the few calls that the portable file
// layer (file_streams.h, whole_files.h, paths.h, store/) and the settings need, one implementation per
// system (platform/posix/, platform/windows/). Paths are bytes: on Linux as
// the system gives them, on Windows UTF-8 (see SettingTextOfPath). Every
// call that can fail returns 0 or the system's error code, which ErrorText
// turns into the system's words.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace native {

using Handle = std::intptr_t;
inline constexpr Handle kNoFile = -1;

enum class Access {
  Read,
  Write,   // created or emptied
  Append,  // created, or written at its end
  Update,  // an existing file written from its start, neither emptied nor created
};

int Open(const std::string& path, Access access, Handle& file);
// `got` is 0 at the end of the file.
int Read(Handle file, char* into, std::size_t size, std::size_t& got);
// Writes some of the bytes; `put` says how many.
int Write(Handle file, const char* from, std::size_t size, std::size_t& put);
int Close(Handle file);

// The code of a write that could place no byte (a full disk).
int NoSpaceCode();
// The code of a read from a folder.
int IsFolderCode();
// The code of a wait that an interruption ended (see StopWaitsOn).
int InterruptedCode();
// Refusals of the program's own, beside the system's codes.
inline constexpr int kNotRegularFile = -1;       // OpenRegular: a pipe, a device, a folder...
inline constexpr int kFolderBusy = -2;           // LockFolder: another process holds the lock
inline constexpr int kFileInUse = -3;            // Windows: another program holds the file open, not shared
inline constexpr int kStandardInputClosed = -4;  // "-" as the source, with no standard input at start
inline constexpr int kNoLockFile = -5;           // LockFolder: neither the folder nor its lock file could be locked
// The system's words for one of its codes (texts/interface_text.h words
// the program's own).
std::string ErrorText(int code);

enum class Kind { Regular, Folder, Other };

// What the system knows of an open file: its identity (device and index
// number), its kind and its size.
struct Facts {
  bool valid = false;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  Kind kind = Kind::Other;
};
Facts FactsOf(Handle file);

// Opens a regular file for reading, and nothing else: a pipe, a device, a
// folder or a socket is refused with kNotRegularFile before anything is read
// from it, and opening a pipe that has no writer does not wait for one.
int OpenRegular(const std::string& path, Handle& file);
// The process's standard input, open for reading (never closed by us).
Handle StandardInput();

// Called first thing by both programs: each of the standard streams that
// the program was started without is opened on the null device, so that
// the next file opened cannot take its place (and progress text written to
// standard error land in a name list). Windows gives no file a standard
// stream's place: there it only notes what was missing.
void KeepStandardStreamsOpen();
// Whether standard input was closed when KeepStandardStreamsOpen ran.
bool StandardInputWasClosed();

// What stands at `path` itself: a symbolic link is not followed (its kind is
// Other). `facts.valid` is false when nothing does. Its identity is the one
// FactsOf gives the open file, whatever spelling of the path names it (on
// Windows: any case, either separator, a short 8.3 name).
Facts FactsOfEntry(const std::string& path);

// --- Replacing a file ----------------------------------------------------
// A run writes each output as a new file beside its final name and puts it in
// place only once it is complete, so that a failed or cancelled run leaves
// the previous file as it was (store/set_replacement.h, under names of
// store/staging_name.h).
//
// CreateReplacement refuses a folder at `path` (IsFolderCode) and a file that
// the process may not write (the system's code), then creates the new empty
// file `name`, never an existing one (EEXIST), with the permissions of the
// regular file at `path` when there is one.
int CreateReplacement(const std::string& path, const std::string& name);
// Puts the file `from` in the place of `to` in one step: whatever `to` named
// (a file, a symbolic link) is replaced, never written through.
//   POSIX: rename(2).
//   Windows (platform/windows/native_file.cpp):
//     MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING), both paths widened
//     as WideFromTarget reads them; a link at `to` is replaced as a file. A
//     file that another program holds open gives kFileInUse.
int ReplaceFile(const std::string& from, const std::string& to);
// Writes what the system holds of the file to the disk (fsync, FlushFileBuffers).
int SyncFile(Handle file);
// Writes the file's bytes to the disk, and of what the system knows of it
// only what reading them back needs (fdatasync; FlushFileBuffers).
int SyncData(Handle file);
// The same for the file at `path`, opened for it (POSIX: for reading;
// Windows: for writing, which FlushFileBuffers needs).
int SyncDataOf(const std::string& path);
// What tells this mounting of the folder's file system from every other,
// since the system started: the boot's identity and the mount's number
// (Linux: /proc/sys/kernel/random/boot_id and statx's unique mount id, from
// Linux 6.8 on). A power
// failure or the file system's shutdown ends the moment: what was written
// under the same moment reads back as written, whether on the disk yet or
// not. Empty where the system cannot tell (Windows, older Linux).
std::string MountMoment(const std::string& folder);
// Writes the folder's entries to the disk, where the system can (POSIX);
// Windows does it with the file.
void SyncFolder(const std::string& folder);
// The names in a folder (not "." and ".."), in no order.
int ListFolder(const std::string& folder, std::vector<std::string>& names);
int RemoveFile(const std::string& path);

// --- One run at a time ---------------------------------------------------
// An exclusive lock on a folder, between processes (and between two locks of
// one process), held until UnlockFolder or the process ends.
//   POSIX: flock(2) on the folder itself, so no file is added to it.
//   Windows (platform/windows/native_file.cpp): LockFileEx on a hidden,
//     empty lock file `lockFileName` in the folder, opened with
//     FILE_SHARE_DELETE. The file stays in the folder after the run: were it
//     removed while another process waits on it, a third could lock a new
//     file of that name and write the folder at the same time.
//   POSIX, a folder the process may write but not read (mode 0333): the
//     folder cannot be opened to be locked, so the same lock file as on
//     Windows is taken instead, left there as on Windows. A run that locks
//     the folder itself also locks that file when there is one, so that the
//     runs of a user who cannot read the folder and of one who can still
//     exclude each other. A lock file that cannot be made, opened or locked
//     there gives kNoLockFile: the run is refused rather than run unlocked.
// Returns kFolderBusy when another lock holds the folder and `wait` is
// false; with `wait` it waits until the lock is free. A system that cannot
// lock the folder at all (a network folder without locks) gives its code.
int LockFolder(const std::string& folder, const std::string& lockFileName, bool wait, Handle& lock);
void UnlockFolder(Handle lock);

// Command-line programs: a signal handler sets *flag on Ctrl+C; from then on
// reads and waits for a lock that the signal interrupted return
// InterruptedCode() instead of starting again. nullptr: always start again.
void StopWaitsOn(const volatile std::sig_atomic_t* flag);
// Every signal that would end the program and that a program may catch sets
// *flag to its number instead (the first one; later ones change nothing),
// so that a run ends as Cancel ends it and leaves nothing behind:
//   POSIX: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGVTALRM,
//     SIGPROF, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT
//     and the real-time signals, each unless it was ignored when the program
//     started (nohup, a background job). Faults (SIGSEGV...) and SIGABRT
//     keep their default.
//   Windows: Ctrl+C, Ctrl+Break and SIGTERM, through the C runtime.
// A child forked without exec keeps the signals' usual effect.
void CatchEndingSignals(volatile std::sig_atomic_t* flag);
// After CatchEndingSignals: a descriptor that becomes readable when such a
// signal came, for a window's event loop; kNoFile where there is none.
Handle EndingSignalNotice();
// Starts `body` on a thread that takes no signals, so that Ctrl+C still
// reaches the thread that reads and waits, and cuts its read short.
std::thread StartThreadWithoutSignals(std::function<void()> body);

// --- Memory ---------------------------------------------------------------
// Memory for a large array that is filled from its start and then held (the
// blocks and tables of a set of names). Where the system allows, an array
// of kLargePageBytes or more lies in pages of that size, which fault in
// once where pages of 4 KiB fault in 512 times. Null when there is none.
inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory);

// --- Folders and the clock ------------------------------------------------
// Makes the folder `path` (its parent must exist); 0 when it is made or a
// folder of that name stands there already.
int MakeFolder(const std::string& path);

// The local time, to the second.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime LocalTimeNow();

// True when a file or folder of exactly this path exists; no wildcards.
bool Exists(const std::string& path);
// Creates an empty file when nothing of that name exists; an existing file
// is left as it is.
void CreateIfMissing(const std::string& path);
// The working folder; empty when it cannot be told.
std::string CurrentFolder();
// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> Environment(const char* name);
// The language of the desktop's messages, as the system names it (see
// Platform::DesktopLanguage); empty when the system does not say.
std::string DesktopLanguage();
// The whole path of an existing folder, links resolved (Windows: in lower
// case), so that two spellings of one folder give the same text; the path
// as given when it cannot be resolved.
std::string CanonicalFolder(const std::string& path);

// A path as a settings file ("sett.txt", "setf.txt") holds it, and the path
// that such a file's text gives back: PathOfSettingText(SettingTextOfPath(p))
// is p for every path.
//   POSIX: the bytes as they are.
//   Windows (platform/windows/native_file.cpp): the program's paths are
//     UTF-8 (every path from the system, the dialogs and the command line is
//     taken as Unicode), a settings file holds its path in the ANSI code
//     page. A path that the code page cannot spell exactly (a Cyrillic
//     folder under code page 1252, Greek or CJK under 1251) is stored as
//     UTF-8 behind a UTF-8 byte-order mark (EF BB BF), never with a '?' in
//     it; so is the rare ANSI path whose bytes begin as the mark does.
std::string SettingTextOfPath(const std::string& path);
std::string PathOfSettingText(const std::string& text);
// Whether the standard error stream is a terminal.
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();
// Whether a line end is stored as CR LF (Windows): Write stores each '\n'
// as the pair, and the file layer reads the program's own files back with
// the pair as one '\n', which gives back exactly the bytes written.
inline constexpr bool kCrLfLineEnds =
#ifdef _WIN32
    true;
#else
    false;
#endif

// Every character that separates folders in a path here: Windows takes '/'
// as well as its own '\\'.
inline constexpr const char* kSeparators =
#ifdef _WIN32
    "/\\";
#else
    "/";
#endif

// The folder separator of paths on this system.
inline constexpr char kSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

}  // namespace native
