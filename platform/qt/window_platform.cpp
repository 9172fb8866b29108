#include "platform/qt/window_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <optional>

#include "platform/native_file.h"
#include "platform/qt/accessibility_bus.h"
#include "platform/qt/progress_window.h"
#include "platform/spawn.h"

namespace {

// The property that keeps a message box's text as it was given, for Ctrl+C.
constexpr const char* kPlainText = "brindlemarkText";

// The text with places to break its line added (zero-width spaces) in every
// run without blanks that is wider than `room`: after each folder separator,
// and wherever the run would still be too wide. Short runs stay as they are.
constexpr int kMostLines = 6;
QString Breakable(const QString& text, const QFontMetrics& fm, int room) {
  const QChar breakHere(0x200B);
  QString out;
  out.reserve(text.size() + text.size() / 16);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace()) ++end;
    QString run = text.mid(start, end - start);
    // A run of more than a few lines is shortened in its middle, so that the
    // box also stays within the screen's height.
    if (fm.horizontalAdvance(run) > kMostLines * room)
      run = fm.elidedText(run, Qt::ElideMiddle, (kMostLines - 1) * room);
    if (fm.horizontalAdvance(run) <= room) {
      out += run;
    } else {
      int width = 0;
      for (qsizetype i = 0; i < run.size(); ++i) {
        // A surrogate pair stays together.
        const qsizetype n = run[i].isHighSurrogate() && i + 1 < run.size() ? 2 : 1;
        const QString ch = run.mid(i, n);
        const int w = fm.horizontalAdvance(ch);
        if (width + w > room && width > 0) {
          out += breakHere;
          width = 0;
        }
        out += ch;
        width += w;
        i += n - 1;
        if (ch == QLatin1String("/") || ch == QLatin1String("\\")) {
          out += breakHere;
          width = 0;
        }
      }
    }
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
}

// Waits for the box to be closed while every other window goes on taking
// clicks and keys: a box owned by no window disables none.
void ShowOwnerless(QMessageBox& box) {
  box.setWindowModality(Qt::NonModal);
  QEventLoop loop;
  QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
  box.show();
  if (box.isVisible()) loop.exec();
}

}  // namespace

WindowPlatform::WindowPlatform() {
  InstallPlatform(this);
  // Qt's file dialog keeps its history in ~/.config/QtProject.conf. The
  // program writes no file but its own, so that store is sent nowhere.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  InstallFontSubstitutes();
  qApp->installEventFilter(this);
  GuardAccessibilityBus();
}

WindowPlatform::~WindowPlatform() {
  qApp->removeEventFilter(this);
  windows_.clear();
  InstallPlatform(nullptr);
}

void WindowPlatform::MessageBox(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Warning, Q(caption), {}, QMessageBox::Ok);
  // Never wider than the screen: a long path breaks across lines, and the
  // box keeps the text as given for copying.
  QScreen* screen = QGuiApplication::primaryScreen();
  const int room = screen ? screen->availableGeometry().width() / 2 : 480;
  box.setText(Breakable(Q(text), QFontMetrics(box.font()), room));
  box.setProperty(kPlainText, Q(text));
  ShowOwnerless(box);
}

bool WindowPlatform::AskYesNo(const std::string& text, const std::string& caption) {
  // Modal: the command that asks waits for the answer.
  QMessageBox box(QMessageBox::Question, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  box.setProperty(kPlainText, Q(text));
  return box.exec() == QMessageBox::Yes;
}

void WindowPlatform::ShowException(const std::string& message) { ShowExceptionBox(message); }

bool WindowPlatform::ChooseRuns(const Form* owner, RunsDialog& dialog) {
  if (ending_) return false;
  FormWindow* ownerWindow = WindowOf(owner);
  QDialog box(ownerWindow ? ownerWindow->Window() : nullptr);
  box.setWindowTitle(Q(dialog.caption));
  box.setObjectName("RunsDialog");
  auto* layout = new QVBoxLayout(&box);
  // Each list shows every run, one a line; the label's access key focuses it.
  const auto addList = [&](const std::string& label, int selected, const char* name) {
    auto* caption = new QLabel(Q(label), &box);
    auto* list = new QListWidget(&box);
    list->setObjectName(name);
    for (const std::string& run : dialog.runs) list->addItem(Q(run));
    list->setCurrentRow(selected);
    list->setMinimumWidth(560);
    list->setMinimumHeight(list->sizeHintForRow(0) * std::min<int>(6, static_cast<int>(dialog.runs.size())) +
                           2 * list->frameWidth() + 4);
    caption->setBuddy(list);
    layout->addWidget(caption);
    layout->addWidget(list);
    return list;
  };
  QListWidget* runs = addList(dialog.runLabel, dialog.run, "run");
  QListWidget* against = addList(dialog.againstLabel, dialog.against, "against");
  if (!dialog.note.empty()) {
    auto* note = new QLabel(Q(dialog.note), &box);
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  auto* buttons = new QDialogButtonBox(&box);
  QPushButton* ok = buttons->addButton(Q(dialog.ok), QDialogButtonBox::AcceptRole);
  buttons->addButton(Q(dialog.cancel), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  layout->addWidget(buttons);
  runs->setFocus();
  if (box.exec() != QDialog::Accepted || ending_) return false;
  dialog.run = runs->currentRow();
  dialog.against = against->currentRow();
  return dialog.run >= 0 && dialog.against >= 0;
}

bool WindowPlatform::Execute(OpenDialog& dialog) {
  QFileDialog fd(nullptr);
  fd.setOption(QFileDialog::DontUseNativeDialog, true);
  // Each entry shows its text and selects its pattern.
  fd.setOption(QFileDialog::HideNameFilterDetails, true);
  fd.setAcceptMode(QFileDialog::AcceptOpen);
  // Several files are chosen among existing ones; one name may be typed
  // whether or not its file exists.
  fd.setFileMode(dialog.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& f : dialog.filters) filters << Q(f.text) + " (" + Q(f.pattern) + ")";
  fd.setNameFilters(filters);
  if (dialog.filterIndex >= 1 && dialog.filterIndex <= filters.size())
    fd.selectNameFilter(filters[dialog.filterIndex - 1]);
  if (!dialog.defaultExt.empty()) fd.setDefaultSuffix(Q(dialog.defaultExt));
  // Never in the working folder, which is the hidden settings folder when
  // the program is started from the desktop's menu.
  fd.setDirectory(dialog.initialDir.empty() ? QDir::homePath() : QFile::decodeName(dialog.initialDir.c_str()));
  if (!dialog.fileName.empty()) fd.selectFile(Q(dialog.fileName));
  if (dialog.title) {
    // The title names the folder shown, as the person moves about.
    const auto retitle = [&fd, &dialog](const QString& folder) {
      fd.setWindowTitle(Q(dialog.title(QFile::encodeName(QDir::toNativeSeparators(folder)).toStdString())));
    };
    retitle(fd.directory().absolutePath());
    QObject::connect(&fd, &QFileDialog::directoryEntered, &fd, retitle);
  }
  if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return false;
  dialog.files.clear();
  for (const QString& file : fd.selectedFiles()) dialog.files.push_back(QFile::encodeName(file).toStdString());
  dialog.fileName = dialog.files.front();
  dialog.filterIndex = static_cast<int>(filters.indexOf(fd.selectedNameFilter())) + 1;
  return true;
}

std::string WindowPlatform::DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
  return QFile::encodeName(folder).toStdString();
}

std::optional<LaunchFailure> WindowPlatform::ShellOpen(const Form*, const std::string& target) {
  // xdg-open ends with a status of its own when it finds no program for the
  // target (3) or that program fails (4). It may also run as long as the
  // program it started, so its end is awaited by the message loop.
  const std::string program = "xdg-open";
  WatchedProgram started = SpawnWatched({program, target});
  if (started.error) return LaunchFailure{program, started.error, native::ErrorText(started.error), target};
  auto* watch = new QSocketNotifier(started.statusPipe, QSocketNotifier::Read, this);
  QObject::connect(watch, &QSocketNotifier::activated, this, [this, watch, started, program, target]() mutable {
    watch->setEnabled(false);
    watch->deleteLater();
    const int status = CollectExitStatus(started);
    if (status > 0) LaunchEnded({program, 0, {}, target, status});
  });
  return std::nullopt;
}

std::optional<LaunchFailure> WindowPlatform::StartProgram(const Form*, const std::string& program,
                                                          const std::string& argument) {
  if (int error = SpawnDetached({program, argument}))
    return LaunchFailure{program, error, native::ErrorText(error), argument};
  return std::nullopt;
}

void WindowPlatform::RunWithProgress(const Form* owner, const ProgressTexts& texts,
                                     const std::function<void(WorkProgress&)>& work) {
  SharedProgress progress;
  std::optional<WorkThread> worker;
  const auto finished = [&worker] { return worker && worker->Finished(); };
  FormWindow* ownerWindow = WindowOf(owner);
  if (!ownerWindow) ownerWindow = WindowOf(mainForm_);
  QWidget* over = ownerWindow ? ownerWindow->Window() : nullptr;
  ProgressWindow window(over, texts, progress);

  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  bool shown = false;
  const auto check = [&] {
    if (finished() || (!shown && clock.elapsed() >= progressDelay_.count())) loop.quit();
    else if (shown) window.Refresh();
  };
  QTimer tick;
  tick.setInterval(40);
  QObject::connect(&tick, &QTimer::timeout, &loop, check);
  QObject waker;

  // The window the work writes for stays open until the work has ended.
  const bool wasBusy = ownerWindow && ownerWindow->Busy();
  if (ownerWindow) ownerWindow->SetBusy(true);
  // Once the program is ending, work asked for on the way out is cancelled
  // before it starts.
  if (ending_) progress.AskToStop();
  worker.emplace(work, progress, [&] { QMetaObject::invokeMethod(&waker, check, Qt::QueuedConnection); });
  tick.start();
  while (!finished()) {
    // At first the windows are painted but take no input (it waits its
    // turn); once the work has taken long, the progress window shows and
    // holds the input itself.
    const int result = loop.exec(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (result != 0) {  // the application is ending: stop the work and wait for it
      progress.AskToStop();
      break;
    }
    if (!finished() && !shown) {
      window.Refresh();
      window.show();
      shown = true;
    }
  }
  worker->Join();
  tick.stop();
  window.hide();
  if (ownerWindow) ownerWindow->SetBusy(wasBusy);
  worker->RethrowFailure();
}

std::string WindowPlatform::ClipboardText() { return QGuiApplication::clipboard()->text().toUtf8().toStdString(); }

void WindowPlatform::FormConstructed(Form& form) {
  windows_[&form] = std::make_unique<FormWindow>(form);
  if (!mainForm_) mainForm_ = &form;
}

FormWindow* WindowPlatform::WindowOf(const Form* form) const {
  auto it = windows_.find(form);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::string WindowPlatform::DesktopLanguage() { return Platform::DesktopLanguage(); }

void WindowPlatform::Later(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

namespace {

// The socket of a key, in the user's own runtime folder.
QString HandOverSocket(const std::string& key) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QLatin1Char('/') + QString::fromStdString(key);
}

// The paths, each ended by a NUL, after their length in bytes (8 decimal
// digits), so that the reader knows when it has them all.
QByteArray HandOverMessage(const std::vector<std::string>& paths) {
  QByteArray body;
  for (const std::string& p : paths) body.append(p.data(), static_cast<qsizetype>(p.size())).append('\0');
  return QByteArray::number(body.size()).rightJustified(8, '0') + body;
}

constexpr int kHandOverWaitMs = 10000;

}  // namespace

void WindowPlatform::TakeHandedFiles(const std::string& key,
                                     std::function<bool(const std::vector<std::string>&)> take) {
  take_ = std::move(take);
  delete handOver_;
  handOver_ = nullptr;
  const QString name = HandOverSocket(key);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    // A window of the same data directory that runs already keeps taking
    // them; a socket that no program answers any more is taken over.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) {
      delete server;
      return;
    }
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
      delete server;
      return;
    }
  }
  connect(server, &QLocalServer::newConnection, this, [this, server] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { TakeFrom(socket); });
      TakeFrom(socket);
    }
  });
  handOver_ = server;
}

void WindowPlatform::TakeFrom(QLocalSocket* socket) {
  if (socket->bytesAvailable() < 8) return;
  const qsizetype length = socket->peek(8).toLongLong();
  if (socket->bytesAvailable() < 8 + length) return;
  socket->read(8);
  const QByteArray body = socket->read(length);
  std::vector<std::string> paths;
  for (const QByteArray& p : body.split('\0'))
    if (!p.isEmpty()) paths.emplace_back(p.constData(), static_cast<std::size_t>(p.size()));
  const bool taken = take_ && take_(paths);
  socket->write(taken ? "1" : "0");
  socket->flush();
  socket->disconnectFromServer();
  if (taken) {
    // The window that takes them comes to the front.
    if (FormWindow* w = WindowOf(mainForm_); w && w->Window()) {
      QWidget* window = w->Window();
      window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
      window->raise();
      window->activateWindow();
    }
  }
}

std::optional<bool> WindowPlatform::HandFiles(const std::string& key, const std::vector<std::string>& paths) {
  QLocalSocket socket;
  socket.connectToServer(HandOverSocket(key));
  if (!socket.waitForConnected(1000)) return std::nullopt;
  socket.write(HandOverMessage(paths));
  if (!socket.waitForBytesWritten(kHandOverWaitMs)) return false;
  // A window that takes no answer in time is busy with something.
  if (!socket.waitForReadyRead(kHandOverWaitMs)) return false;
  return socket.read(1) == "1";
}

namespace {
volatile std::sig_atomic_t endingSignal = 0;
}  // namespace

void WindowPlatform::EndOnSignals() {
  native::CatchEndingSignals(&endingSignal);
  const native::Handle notice = native::EndingSignalNotice();
  if (notice == native::kNoFile) return;
  auto* notifier = new QSocketNotifier(static_cast<qintptr>(notice), QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
    notifier->setEnabled(false);
    ending_ = true;
    // exit, not quit: quit asks the windows first, and the main window
    // refuses to close while a run goes on. Every event loop running ends
    // (a run's own one with a code that is not 0, which cancels the run),
    // and every one started from now on ends at once.
    QCoreApplication::exit(128 + endingSignal);
  });
}

int WindowPlatform::Run() {
  // A signal that came before the message loop (during a box at the start)
  // ends the program here.
  if (endingSignal != 0) return 128 + endingSignal;
  FormWindow* w = WindowOf(mainForm_);
  if (!w) return 0;
  w->ShowCentred();
  const int code = QApplication::exec();
  return endingSignal != 0 ? 128 + endingSignal : code;
}

bool WindowPlatform::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+C in a message box copies its caption and text, as the Windows
  // boxes do.
  if (auto* box = qobject_cast<QMessageBox*>(widget->window()); box && key->matches(QKeySequence::Copy)) {
    const QVariant given = box->property(kPlainText);
    QGuiApplication::clipboard()->setText(box->windowTitle() + QStringLiteral("\n") +
                                          (given.isValid() ? given.toString() : box->text()));
    return true;
  }
  for (auto& [form, window] : windows_) {
    if (widget->window() != window->Window()) continue;
    // The menu's keys come before the field's own (select all, cut, undo).
    if (window->TakeShortcut(key)) return true;
    // A single-line field pastes only the first line of the clipboard.
    if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && key->matches(QKeySequence::Paste)) {
      std::string text = ClipboardText();
      edit->insert(Q(text.substr(0, text.find_first_of("\r\n"))));
      return true;
    }
    return false;
  }
  return false;
}
