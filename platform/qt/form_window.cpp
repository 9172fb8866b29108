#include "platform/qt/form_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <vector>

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

namespace {

// A label that runs its click handler.
class ClickableLabel : public QLabel {
 public:
  ClickableLabel(QWidget* parent, FormView& view, Form& form, std::string name)
      : QLabel(parent), view_(view), form_(form), name_(std::move(name)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) view_.ClickFromScreen(form_, name_);
  }

 private:
  FormView& view_;
  Form& form_;
  std::string name_;
};

// The local files of a drag, in the system's bytes; empty when it carries none.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

// Takes the files dropped on a window to its form.
class FileDropFilter : public QObject {
 public:
  FileDropFilter(QObject* parent, FormView& view, Form& form) : QObject(parent), view_(view), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      if (form_.TakesFiles() && !LocalFiles(drag->mimeData()).empty()) drag->acceptProposedAction();
      else drag->ignore();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      // The drop is answered at once, and the files are run once the
      // answer is on its way: the program the drag came from waits for
      // nothing more.
      auto* drop = static_cast<QDropEvent*>(event);
      const std::vector<std::string> paths = LocalFiles(drop->mimeData());
      if (paths.empty() || !form_.TakesFiles()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      CurrentPlatform().Later([view = &view_, form = &form_, paths] { view->DropFromScreen(*form, paths); });
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  FormView& view_;
  Form& form_;
};

// A form shown as a dialog. As on the classic desktop, Escape closes a form
// only through a Cancel button, and these forms have none: OK, Enter and
// the title bar's close button close it.
class FormDialog : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->matches(QKeySequence::Cancel)) {
      e->accept();
      return;
    }
    QDialog::keyPressEvent(e);
  }
};

QFrame* MakeBevel(const ControlDesc& desc, QWidget* parent) {
  auto* frame = new QFrame(parent);
  if (desc.shape == BevelShape::TopLine) {
    // A line along the top edge of the bevel's rectangle.
    auto* line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 0, desc.rect.width, 2);
  } else {
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(desc.style == BevelStyle::Raised ? QFrame::Raised : QFrame::Sunken);
    frame->setLineWidth(1);
  }
  frame->setFocusPolicy(Qt::NoFocus);
  return frame;
}

// A panel: its outer bevel lowered, its inner bevel raised.
QFrame* MakePanel(const ControlDesc& desc, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Panel);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setLineWidth(1);
  auto* inner = new QFrame(frame);
  inner->setFrameShape(QFrame::Panel);
  inner->setFrameShadow(QFrame::Raised);
  inner->setGeometry(1, 1, desc.rect.width - 2, desc.rect.height - 2);
  return frame;
}

// The key as the menu descriptions name it ("Ctrl+O"), or empty for keys
// that are not Ctrl and a letter.
std::string ShortcutName(const QKeyEvent* key) {
  if (key->modifiers() != Qt::ControlModifier) return {};
  if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return {};
  return ::ShortcutName(static_cast<char>('A' + (key->key() - Qt::Key_A)));
}

// Keeps a window open while it is busy: its close box and Alt+F4 do nothing.
class CloseGuard : public QObject {
 public:
  CloseGuard(QObject* parent, const bool& busy) : QObject(parent), busy_(busy) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && busy_) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const bool& busy_;
};

}  // namespace

void InstallFontSubstitutes() {
  for (const char* face : {"MS Sans Serif", "Arial"})
    QFont::insertSubstitutions(QString::fromLatin1(face), {"Liberation Sans", "Arimo", "DejaVu Sans"});
}

QFont MakeFont(const FontDesc& desc, const FontDesc& formFont) {
  const FontDesc& base = desc.face.empty() ? formFont : desc;
  QFont font(QString::fromStdString(base.face));
  font.setPixelSize(base.height > 0 ? base.height : formFont.height);
  font.setBold(desc.bold);
  font.setUnderline(desc.underline);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

FormWindow::FormWindow(Form& form) : form_(form) {
  const FormDesc& desc = form.Desc();
  if (!desc.menu.empty()) {
    auto* main = new QMainWindow;
    client_ = new QWidget(main);
    main->setCentralWidget(client_);
    BuildMenu(main);
    main->resize(desc.clientWidth, desc.clientHeight + main->menuBar()->sizeHint().height());
    window_ = main;
  } else {
    auto* dialog = new FormDialog(
        nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
    dialog->setModal(true);
    client_ = dialog;
    window_ = dialog;
  }
  if (desc.border == BorderStyle::Dialog) window_->setFixedSize(desc.clientWidth, desc.clientHeight);
  window_->setWindowTitle(Q(form.Caption()));
  window_->setFont(MakeFont(desc.font, desc.font));
  window_->setObjectName(desc.name);
  if (desc.acceptFiles) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(new FileDropFilter(window_, *this, form));
  }
  window_->installEventFilter(new CloseGuard(window_, busy_));
  BuildControls();
  form.SetView(this);
  for (const auto& c : form.Components()) Sync(*c);
}

bool FormWindow::TakeShortcut(const QKeyEvent* key) {
  const std::string name = ShortcutName(key);
  Component* item = name.empty() ? nullptr : form_.ShortcutTarget(name);
  if (!item) return false;
  ClickFromScreen(form_, item->Name());
  return true;
}

FormWindow::~FormWindow() {
  form_.SetView(nullptr);
  delete window_.data();
}

QDialog* FormWindow::Dialog() const { return qobject_cast<QDialog*>(window_.data()); }

int FormWindow::ShowModal() {
  ShowCentred();
  if (QDialog* d = Dialog()) return d->exec();
  return 0;
}

void FormWindow::Close() { window_->close(); }

void ShowExceptionBox(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, Q(ApplicationTitle()), Q(message), QMessageBox::Ok);
  box.exec();
}

void FormWindow::ShowException(const std::string& message) { ShowExceptionBox(message); }

void FormWindow::BuildControls() {
  for (const ControlDesc& desc : form_.Desc().controls) {
    QWidget* parent = *desc.parent ? widgets_.at(desc.parent) : client_;
    QWidget* w = BuildControl(desc, parent);
    w->setObjectName(desc.name);
    w->setGeometry(desc.rect.left, desc.rect.top, desc.rect.width, desc.rect.height);
    if (!desc.font.face.empty()) w->setFont(MakeFont(desc.font, form_.Desc().font));
    if (desc.font.colour != 0) {
      QPalette p = w->palette();
      p.setColor(QPalette::WindowText, QColor::fromRgb(desc.font.colour));
      w->setPalette(p);
    }
    if (*desc.hint) w->setToolTip(Q(desc.hint));
    if (desc.linkCursor) w->setCursor(Qt::PointingHandCursor);
    widgets_[desc.name] = w;
  }
  const std::vector<const ControlDesc*> tabStops = TabStops(form_.Desc());
  for (std::size_t i = 1; i < tabStops.size(); ++i)
    QWidget::setTabOrder(widgets_.at(tabStops[i - 1]->name), widgets_.at(tabStops[i]->name));
}

QWidget* FormWindow::BuildControl(const ControlDesc& desc, QWidget* parent) {
  Form& form = form_;
  std::string name = desc.name;
  switch (desc.kind) {
    case ComponentKind::Bevel: return MakeBevel(desc, parent);
    case ComponentKind::Panel: return MakePanel(desc, parent);
    case ComponentKind::Label: {
      QLabel* label = *desc.onClick ? new ClickableLabel(parent, *this, form, name) : new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      if (desc.wrap) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      }
      return label;
    }
    case ComponentKind::Edit: {
      auto* edit = new QLineEdit(parent);
      if (desc.maxLength > 0) edit->setMaxLength(desc.maxLength);
      QObject::connect(edit, &QLineEdit::textChanged, edit, [this, &form, name](const QString& text) {
        if (!syncing_) form[name].TextEditedByUser(text.toUtf8().toStdString());
      });
      return edit;
    }
    case ComponentKind::Button: {
      auto* button = new QPushButton(parent);
      button->setFocusPolicy(Qt::StrongFocus);
      if (desc.isDefault) {
        button->setDefault(true);
        button->setAutoDefault(true);
      } else {
        button->setAutoDefault(false);
      }
      const int result = desc.modalResult;
      QObject::connect(button, &QPushButton::clicked, button, [this, &form, name, result] {
        ClickFromScreen(form, name);
        if (result != 0)
          if (QDialog* d = Dialog()) d->done(result);
      });
      return button;
    }
    default: return new QWidget(parent);
  }
}

void FormWindow::BuildMenu(QMainWindow* main) {
  std::map<std::string, QMenu*> menus;
  Form& form = form_;
  for (const MenuDesc& desc : form_.Desc().menu) {
    std::string name = desc.name;
    QString caption = Q(desc.caption);
    if (!*desc.parent) {
      QMenu* menu = main->menuBar()->addMenu(caption);
      // A menu's popup is read by its item's caption.
      menu->setAccessibleName(caption.trimmed());
      menus[name] = menu;
      actions_[name] = menu->menuAction();
      continue;
    }
    QMenu* parent = menus.at(desc.parent);
    if (IsSubmenu(form_.Desc(), name)) {
      QMenu* sub = parent->addMenu(caption);
      sub->setAccessibleName(caption.trimmed());
      menus[name] = sub;
      actions_[name] = sub->menuAction();
    } else if (caption == "-") {
      actions_[name] = parent->addSeparator();
    } else {
      QAction* action = parent->addAction(caption);
      if (*desc.shortcut) {
        // Shown in the menu; the key itself is dispatched by the platform so
        // that the two language sets never make it ambiguous.
        action->setShortcut(QKeySequence(QString::fromLatin1(desc.shortcut)));
        action->setShortcutContext(Qt::WidgetShortcut);
      }
      QObject::connect(action, &QAction::triggered, action, [this, &form, name] {
        ClickFromScreen(form, name);
        Sync(form[name]);
      });
      actions_[name] = action;
    }
  }
}

void FormWindow::ComponentChanged(Component& c) { Sync(c); }

void FormWindow::Sync(Component& c) {
  syncing_ = true;
  if (auto a = actions_.find(c.Name()); a != actions_.end()) {
    QAction* action = a->second;
    action->setVisible(c.Visible());
    // Only a checked item shows the check mark's place.
    action->setCheckable(c.Checked());
    action->setChecked(c.Checked());
  } else if (auto w = widgets_.find(c.Name()); w != widgets_.end()) {
    QWidget* widget = w->second;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      QString text = Q(c.Text());
      if (edit->text() != text) edit->setText(text);
      // A field's caption is its name for screen readers.
      edit->setAccessibleName(Q(c.Caption()));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      button->setText(Q(c.Caption()));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(Q(c.Caption()));
      // Labels size themselves to their text, as on the classic desktop; a
      // wrapping one keeps its rectangle.
      if (!c.Control()->wrap)
        label->resize(std::max(label->sizeHint().width(), c.Control()->rect.width), label->height());
      if (*c.Control()->onClick) {
        // A link label grows with its text, within its panel; the text is
        // the form's to keep short, so that every box shows it the same.
        int room = widget->parentWidget()->width() - c.Control()->rect.left - 4;
        int width = std::min(QFontMetrics(label->font()).horizontalAdvance(label->text()), room);
        label->resize(std::max(width, c.Control()->rect.width), label->height());
      }
    }
    widget->setVisible(c.Visible());
  }
  syncing_ = false;
}

void FormWindow::ShowCentred() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect area = screen->availableGeometry();
    QSize frame = window_->frameGeometry().size();
    if (!window_->isVisible()) frame = window_->size();
    window_->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
  }
  if (!Dialog()) window_->show();
  if (const ControlDesc* first = form_.FirstTabStop()) widgets_.at(first->name)->setFocus();
}
