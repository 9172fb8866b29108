// A platform for tests: dialogs answer from a queue, and message boxes,
// launches and modal showings are recorded instead of shown.
#pragma once

#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/platform.h"

class ScriptedPlatform : public Platform {
 public:
  struct Box {
    std::string text, caption;
  };
  struct Launch {
    bool shell = true;  // xdg-open; else the named program
    const Form* owner = nullptr;
    std::string program;  // the named program ("" for xdg-open)
    std::string target;
    bool operator==(const Launch&) const = default;
  };

  // A run with a progress window: its texts, its stages (text and total),
  // the last count of each stage, and whether it was asked to stop.
  struct ProgressRun {
    ProgressTexts texts;
    struct Stage {
      std::string text;
      std::uint64_t total = 0;
      std::uint64_t done = 0;
      int calls = 0;
    };
    std::vector<Stage> stages;
    bool cancelled = false;
  };

  ScriptedPlatform() { InstallPlatform(this); }
  ~ScriptedPlatform() override { InstallPlatform(nullptr); }

  // Queue a confirmed path (or several, in a dialog that takes several), or a cancel.
  void Confirm(std::string path) { answers.push_back(std::vector{std::move(path)}); }
  void Confirm(std::vector<std::string> paths) { answers.push_back(std::move(paths)); }
  void Cancel() { answers.push_back(std::nullopt); }

  void MessageBox(const std::string& text, const std::string& caption) override { boxes.push_back({text, caption}); }
  void ShowException(const std::string& message) override { exceptions.push_back(message); }
  // Records the question and gives the queued answer (Yes when none is queued).
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    questions.push_back({text, caption});
    if (yesNoAnswers.empty()) return true;
    const bool yes = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return yes;
  }
  // Records the runs dialog as it opened; confirms it as it opened (its
  // preselected pair) unless an answer is queued: a pair of items, or
  // nullopt for Cancel.
  bool ChooseRuns(const Form*, RunsDialog& dialog) override {
    runsDialogs.push_back(dialog);
    if (runsAnswers.empty()) return true;
    const auto answer = runsAnswers.front();
    runsAnswers.pop_front();
    if (!answer) return false;
    dialog.run = answer->first;
    dialog.against = answer->second;
    return true;
  }
  bool Execute(OpenDialog& dialog) override {
    dialogsShown.push_back(dialog);
    if (answers.empty()) throw std::runtime_error("a dialog opened with no answer queued");
    auto answer = answers.front();
    answers.pop_front();
    if (!answer) return false;
    if (answer->size() != 1 && !dialog.multiSelect) throw std::logic_error("several files in a dialog for one");
    dialog.files = *answer;
    dialog.fileName = answer->empty() ? "" : answer->front();
    return true;
  }
  std::optional<LaunchFailure> ShellOpen(const Form* owner, const std::string& target) override {
    launches.push_back({true, owner, "", target});
    return launchFailure;
  }
  std::optional<LaunchFailure> StartProgram(const Form* owner, const std::string& program,
                                            const std::string& argument) override {
    launches.push_back({false, owner, program, argument});
    return launchFailure;
  }
  // The default handler of launches[index] ends, with a failure status.
  void EndLaunch(std::size_t index, int status) {
    const Launch& l = launches.at(index);
    if (!l.shell) throw std::logic_error("only a default handler's end is watched");
    LaunchEnded({"xdg-open", 0, {}, l.target, status});
  }
  std::string DocumentsFolder() override { return documentsFolder; }
  std::string DesktopLanguage() override { return desktopLanguage; }
  // Later's tasks wait in `later` until RunLater() runs them, as the message
  // loop would.
  void Later(std::function<void()> task) override { later.push_back(std::move(task)); }
  void RunLater() {
    while (!later.empty()) {
      auto task = std::move(later.front());
      later.pop_front();
      task();
    }
  }
  // The key taken and its taker; files handed over are recorded and given
  // the queued answer (none: no program takes them).
  void TakeHandedFiles(const std::string& key, std::function<bool(const std::vector<std::string>&)> take) override {
    takenKey = key;
    taker = std::move(take);
  }
  std::optional<bool> HandFiles(const std::string& key, const std::vector<std::string>& paths) override {
    handed.push_back({key, paths});
    return handAnswer;
  }
  // Runs the work here; Cancel is pressed at the cancelAt.call-th progress
  // call of the stage cancelAt.stage (0 the first), when there is one; with
  // cancelAt.outOfMemory, memory runs out there instead (std::bad_alloc).
  void RunWithProgress(const Form*, const ProgressTexts& texts,
                       const std::function<void(WorkProgress&)>& work) override {
    struct Recorder : WorkProgress {
      ScriptedPlatform& p;
      ProgressRun& run;
      Recorder(ScriptedPlatform& p, ProgressRun& run) : p(p), run(run) {}
      void Stage(const std::string& text, std::uint64_t total, std::uint64_t done) override {
        run.stages.push_back({text, total, done});
      }
      bool Advance(std::uint64_t done) override {
        if (run.stages.empty()) throw std::logic_error("progress before a stage");
        ProgressRun::Stage& s = run.stages.back();
        s.done = done;
        ++s.calls;
        if (static_cast<int>(run.stages.size()) - 1 == p.cancelAt.stage && s.calls >= p.cancelAt.call) {
          if (p.cancelAt.outOfMemory) throw std::bad_alloc();
          run.cancelled = true;
        }
        return !run.cancelled;
      }
    };
    progressRuns.push_back({texts, {}, false});
    Recorder recorder(*this, progressRuns.back());
    work(recorder);
  }
  std::string ClipboardText() override { return clipboard; }
  // Every form gets a view that records its showings and closings here.
  class RecordingView : public FormView {
   public:
    // Forms may be deleted before their views: a view never looks at its
    // form once made.
    RecordingView(ScriptedPlatform& p, Form& f) : platform_(p), form_(f) { form_.SetView(this); }
    void ComponentChanged(Component&) override {}
    int ShowModal() override {
      platform_.modals.push_back(&form_);
      return 1;
    }
    void Close() override { platform_.closed.push_back(&form_); }

   protected:
    void ShowException(const std::string& message) override { platform_.exceptions.push_back(message); }

   private:
    ScriptedPlatform& platform_;
    Form& form_;
  };
  void FormConstructed(Form& form) override { views.push_back(std::make_unique<RecordingView>(*this, form)); }
  // A click on the form's window, as the screen gives it.
  void ClickOnScreen(Form& form, std::string_view name) {
    if (!form.View()) FormConstructed(form);
    form.View()->ClickFromScreen(form, name);
  }

  // Forgets what was recorded (not the queued answers).
  void Forget() {
    dialogsShown.clear();
    runsDialogs.clear();
    boxes.clear();
    questions.clear();
    exceptions.clear();
    launches.clear();
    modals.clear();
    closed.clear();
    progressRuns.clear();
  }

  std::optional<LaunchFailure> launchFailure;  // what every launch reports
  std::string documentsFolder = "/the person's documents";
  std::string desktopLanguage = "ru_RU.UTF-8";
  std::deque<std::function<void()>> later;
  std::string takenKey;
  std::function<bool(const std::vector<std::string>&)> taker;
  std::vector<std::pair<std::string, std::vector<std::string>>> handed;
  std::optional<bool> handAnswer;
  std::deque<std::optional<std::vector<std::string>>> answers;
  std::vector<OpenDialog> dialogsShown;
  std::vector<RunsDialog> runsDialogs;
  std::deque<std::optional<std::pair<int, int>>> runsAnswers;
  std::vector<Box> boxes;
  std::vector<Box> questions;     // AskYesNo's texts and captions
  std::deque<bool> yesNoAnswers;  // its answers, in turn
  std::vector<std::string> exceptions;
  std::vector<Launch> launches;
  std::vector<const Form*> modals;
  std::vector<const Form*> closed;
  std::string clipboard;
  std::vector<std::unique_ptr<RecordingView>> views;
  std::vector<ProgressRun> progressRuns;
  struct {
    int stage = -1;
    int call = 1;
    bool outOfMemory = false;
  } cancelAt;
};
