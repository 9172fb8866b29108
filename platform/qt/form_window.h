// Builds Qt widgets from a form's description and keeps them in step with
// its components.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

#include "platform/form.h"
#include "platform/platform.h"

// A UTF-8 text of the program as Qt's string.
QString Q(const std::string& s);
// The application's exception box: error icon, captioned with its title.
void ShowExceptionBox(const std::string& message);

class QAction;
class QKeyEvent;
class QDialog;
class QMainWindow;
class QMenu;

class FormWindow : public FormView {
 public:
  explicit FormWindow(Form& form);
  ~FormWindow() override;

  Form& Model() const { return form_; }
  QWidget* Window() const { return window_; }
  QDialog* Dialog() const;

  void ComponentChanged(Component& c) override;
  int ShowModal() override;
  void Close() override;
  // Shows the window centred on the screen, the focus on the first tab stop.
  void ShowCentred();
  // A key pressed in the window: the menu's shortcut key runs the item of
  // the menu shown that carries it. True when it did.
  bool TakeShortcut(const QKeyEvent* key);
  // While busy, the close box and Alt+F4 leave the window open.
  void SetBusy(bool busy) { busy_ = busy; }
  bool Busy() const { return busy_; }

 protected:
  void ShowException(const std::string& message) override;

 private:
  void BuildControls();
  void BuildMenu(QMainWindow* main);
  QWidget* BuildControl(const ControlDesc& desc, QWidget* parent);
  void Sync(Component& c);

  Form& form_;
  QPointer<QWidget> window_;
  QWidget* client_ = nullptr;
  std::map<std::string, QWidget*> widgets_;
  std::map<std::string, QAction*> actions_;
  bool syncing_ = false;
  bool busy_ = false;
};

// The font a description names, with the fonts of the classic desktop mapped
// to metric-compatible ones that have Cyrillic letters.
QFont MakeFont(const FontDesc& desc, const FontDesc& formFont);
void InstallFontSubstitutes();
