// The services that the program's logic asks of the system: message boxes,
// file dialogs, the file-existence test, shell launches, the clipboard, and
// showing forms. Each window program installs its system's WindowPlatform
// (platform/qt/ on Linux, platform/win32/ on Windows); tests install a
// scripted one. Plain C++ types only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Form;

// A file-open dialog as a non-visual component of a form.
struct OpenDialog {
  struct Filter {
    std::string text;     // what the list shows, "*.htm"
    std::string pattern;  // what it selects, "*.*htm*"
  };
  std::vector<Filter> filters;
  int filterIndex = 1;             // 1-based, the entry selected when it opens
  std::string defaultExt;          // appended to a typed name without extension
  std::string fileName;            // preset name; the chosen full path after a confirm
                                   // (the first of several)
  bool multiSelect = false;        // several files may be chosen at once
  std::vector<std::string> files;  // after a confirm, every path chosen, in order
  std::string initialDir;          // the folder it opens in; empty: the person's home
                                   // folder on Linux, the system's choice on Windows
  // The dialog's title, made from the folder it shows and made again each
  // time the person goes to another; empty: the system's own title.
  std::function<std::string(const std::string& folder)> title;
};

// A program that could not be started: its name and the system's reason;
// or one that started and then ended with a failure status.
struct LaunchFailure {
  std::string program;
  int code = 0;
  std::string reason;
  std::string target;  // what it was to open
  int exitStatus = 0;  // not 0: the program ran, and ended with this status
  bool operator==(const LaunchFailure&) const = default;
};

// How far a long piece of work got, told from the thread that does it.
class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  // A new stage of the work: the text above the bar, the bytes that fill
  // the bar (0: not known), and those of them done already (a stage that
  // goes on over another file of the same bar).
  virtual void Stage(const std::string& text, std::uint64_t totalBytes, std::uint64_t doneBytes = 0) = 0;
  // Bytes of the stage done so far. False once the person asked to stop:
  // the work then ends as soon as it can.
  virtual bool Advance(std::uint64_t bytesDone) = 0;
};

// The texts of a progress window.
struct ProgressTexts {
  std::string caption;  // the window's title
  std::string cancel;   // the button that stops the work
};

// A dialog that lists the runs of the history to choose two of them: a run,
// and the earlier run to compare it with.
struct RunsDialog {
  std::string caption;
  std::string runLabel;      // over the first list ('&' marks its access key)
  std::string againstLabel;  // over the second list
  std::string note;          // a line under the lists; empty: none
  std::string ok, cancel;
  std::vector<std::string> runs;  // one line a run, newest first; both lists show them all
  int run = 0;                    // the item selected in each list when it opens; on OK, the ones chosen
  int against = 1;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // A message box with a warning icon and one OK button, owned by no window.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
  // A question box with Yes and No, Yes the default button, owned by no
  // window: true for Yes; No, Escape and the close box give false.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // The application's exception box: error icon, captioned with the
  // application's title.
  virtual void ShowException(const std::string& message) = 0;

  // Runs the dialog modally. On confirm, dialog.fileName holds the full path
  // chosen (which need not exist) and the result is true.
  virtual bool Execute(OpenDialog& dialog) = 0;

  // Runs the dialog modally: true on OK, with dialog.run and dialog.against
  // the chosen items; Cancel, Escape and the close box give false. This one
  // shows nothing and takes the preselected pair, as OK at once would.
  virtual bool ChooseRuns(const Form* owner, RunsDialog& dialog) {
    (void)owner;
    (void)dialog;
    return true;
  }

  // True when a file (or folder) of exactly this path exists; no wildcards.
  // The same on every platform: the system's side answers it.
  bool FileExists(const std::string& path);
  // The person's documents folder (the home folder when it has none); empty
  // when the system cannot tell.
  virtual std::string DocumentsFolder() { return {}; }

  // Opens the target with its default handler ("xdg-open target"). Returns
  // what failed when the handler could not be started. A handler that
  // starts and later ends with a failure status (xdg-open finding no program
  // for the target) is told to the handler of SetLaunchEnd, on the window's
  // thread; the Windows shell shows such failures itself.
  virtual std::optional<LaunchFailure> ShellOpen(const Form* owner, const std::string& target) = 0;
  // Starts the named program with the target as its one argument.
  virtual std::optional<LaunchFailure> StartProgram(const Form* owner, const std::string& program,
                                                    const std::string& argument) = 0;

  // Runs `work` to its end while the windows stay painted. When it takes
  // longer than about half a second, a small modal window over `owner` shows
  // the stage's text, a bar and a Cancel button. `work` may run on another
  // thread: it touches no window and no program-wide variable and speaks
  // only through its WorkProgress. This one runs it here and never stops it.
  virtual void RunWithProgress(const Form* owner, const ProgressTexts& texts,
                               const std::function<void(WorkProgress&)>& work);

  // The language of the desktop's messages as the system names it: on
  // Linux the first of LC_ALL, LC_MESSAGES and LANG that is set and not
  // empty ("ru_RU.UTF-8"), on Windows the user's interface language ("ru");
  // empty when the system does not say.
  virtual std::string DesktopLanguage();

  // Runs `task` from the message loop once the event being handled now is
  // over (a drop answered first, then run). This one runs it at once.
  virtual void Later(std::function<void()> task) { task(); }

  // Files given to a later start of the program: from now on, a start that
  // hands files on `key` gives them to `take`, which answers whether it took
  // them. A second call moves to the new key. This one takes none.
  virtual void TakeHandedFiles(const std::string& key, std::function<bool(const std::vector<std::string>&)> take) {
    (void)key;
    (void)take;
  }
  // Hands files to the program that takes them on `key`: nullopt when no
  // program does, else whether it took them.
  virtual std::optional<bool> HandFiles(const std::string& key, const std::vector<std::string>& paths) {
    (void)key;
    (void)paths;
    return std::nullopt;
  }

  // The clipboard's text, UTF-8; empty when it holds none.
  virtual std::string ClipboardText() = 0;

  // Called once a form's constructor has finished, before its creation
  // handler: the place to build the form's window, its view.
  virtual void FormConstructed(Form& form) { (void)form; }

  // What to do with a default handler that ended with a failure status.
  void SetLaunchEnd(std::function<void(const LaunchFailure&)> handler) { launchEnd_ = std::move(handler); }

 protected:
  void LaunchEnded(const LaunchFailure& failure) {
    if (launchEnd_) launchEnd_(failure);
  }

 private:
  std::function<void(const LaunchFailure&)> launchEnd_;
};

// The platform in use. InstallPlatform() takes no ownership.
Platform& CurrentPlatform();
void InstallPlatform(Platform* p);

// The application's title, the caption of its own message boxes.
const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);

// Creates a form the way the application framework does: the constructor,
// then the platform's window for it, then the creation handler.
template <class T>
T* CreateForm(T*& into) {
  into = new T();
  CurrentPlatform().FormConstructed(*into);
  into->FormCreate(*into);
  return into;
}
