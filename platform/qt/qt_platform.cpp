#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>

#include "platform/native_file.h"
#include "platform/posix/spawn.h"

namespace {

// The key as the menu descriptions name it ("Ctrl+O"), or empty for keys
// that are not Ctrl and a letter.
std::string ShortcutName(const QKeyEvent* key) {
  if (key->modifiers() != Qt::ControlModifier) return {};
  if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return {};
  return std::string("Ctrl+") + static_cast<char>('A' + (key->key() - Qt::Key_A));
}

}  // namespace

QtPlatform::QtPlatform() {
  InstallPlatform(this);
  // Qt's file dialog keeps its history in ~/.config/QtProject.conf. The
  // program writes no file but its own, so that store is sent nowhere.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  InstallFontSubstitutes();
  qApp->installEventFilter(this);
}

QtPlatform::~QtPlatform() {
  qApp->removeEventFilter(this);
  windows_.clear();
  InstallPlatform(nullptr);
}

void QtPlatform::MessageBox(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Warning, Q(caption), Q(text), QMessageBox::Ok);
  box.exec();
}

void QtPlatform::ShowException(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, Q(ApplicationTitle()), Q(message), QMessageBox::Ok);
  box.exec();
}

bool QtPlatform::Execute(OpenDialog& dialog) {
  QFileDialog fd(nullptr);
  fd.setOption(QFileDialog::DontUseNativeDialog, true);
  // Each entry shows its text and selects its pattern.
  fd.setOption(QFileDialog::HideNameFilterDetails, true);
  fd.setAcceptMode(QFileDialog::AcceptOpen);
  fd.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& f : dialog.filters) filters << Q(f.text) + " (" + Q(f.pattern) + ")";
  fd.setNameFilters(filters);
  if (dialog.filterIndex >= 1 && dialog.filterIndex <= filters.size())
    fd.selectNameFilter(filters[dialog.filterIndex - 1]);
  if (!dialog.defaultExt.empty()) fd.setDefaultSuffix(Q(dialog.defaultExt));
  if (!dialog.fileName.empty()) fd.selectFile(Q(dialog.fileName));
  if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return false;
  dialog.fileName = QFile::encodeName(fd.selectedFiles().first()).toStdString();
  dialog.filterIndex = static_cast<int>(filters.indexOf(fd.selectedNameFilter())) + 1;
  return true;
}

namespace {

std::optional<LaunchFailure> Start(const std::vector<std::string>& argv) {
  if (int error = SpawnDetached(argv)) return LaunchFailure{argv[0], error, native::ErrorText(error)};
  return std::nullopt;
}

}  // namespace

std::optional<LaunchFailure> QtPlatform::ShellOpen(const Form*, const std::string& target) {
  return Start({"xdg-open", target});
}

std::optional<LaunchFailure> QtPlatform::StartProgram(const Form*, const std::string& program,
                                                      const std::string& argument) {
  return Start({program, argument});
}

std::string QtPlatform::ClipboardText() { return QGuiApplication::clipboard()->text().toUtf8().toStdString(); }

void QtPlatform::FormConstructed(Form& form) {
  windows_[&form] = std::make_unique<FormWindow>(form);
  if (!mainForm_) mainForm_ = &form;
}

FormWindow* QtPlatform::WindowOf(const Form* form) const {
  auto it = windows_.find(form);
  return it == windows_.end() ? nullptr : it->second.get();
}

int QtPlatform::Run() {
  FormWindow* w = WindowOf(mainForm_);
  if (!w) return 0;
  w->ShowCentred();
  return QApplication::exec();
}

bool QtPlatform::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+C in a message box copies its caption and text, as the Windows
  // boxes do.
  if (auto* box = qobject_cast<QMessageBox*>(widget->window()); box && key->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(box->windowTitle() + QStringLiteral("\n") + box->text());
    return true;
  }
  for (auto& [form, window] : windows_) {
    if (widget->window() != window->Window()) continue;
    // The menu's keys come before the field's own (select all, cut, undo).
    if (std::string name = ShortcutName(key); !name.empty()) {
      if (Component* item = window->Model().ShortcutTarget(name)) {
        window->ClickFromScreen(window->Model(), item->Name());
        return true;
      }
    }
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
