// Native Win32 windows built from a form's description: BUTTON, EDIT and
// STATIC controls, bevels and panels drawn as edges, the menu bar with its
// check marks and shortcut keys, and a tooltip for a control's hint. The
// window mirrors the form's components as they change.
#pragma once

// Before windows.h, which would rename the platform's member MessageBox.
#include "platform/platform.h"

#include <windows.h>
#undef MessageBox

#include <map>
#include <string>
#include <vector>

#include "platform/form.h"

// The application's exception box: error icon, captioned with its title,
// owned by no window.
void ShowExceptionBox(const std::string& message);

class FormWindow : public FormView {
 public:
  // `owner` is the window that a dialog form stays above; null for the main window.
  FormWindow(Form& form, HINSTANCE instance, HWND owner);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  Form& Model() const { return form_; }
  HWND Handle() const { return hwnd_; }
  bool IsDialog() const { return form_.Desc().menu.empty(); }

  void ComponentChanged(Component& c) override;
  // Shows a dialog form modally, its owner disabled, until it is closed;
  // returns the modal result (0 when closed by its close box).
  int ShowModal() override;
  // Ends a dialog's modal showing; destroys the main window, which ends the
  // message loop.
  void Close() override;
  // Shows the window centred on the work area, the focus on the first tab stop.
  void ShowCentred();
  void EndModal(int result);
  // Keyboard handling for a message of this window before it is dispatched:
  // the menu's shortcut keys, then Tab, Enter and the arrows among the
  // controls. True when the message was used.
  bool PreTranslate(MSG& msg);
  // While busy, the close box and Alt+F4 leave the main window open.
  void SetBusy(bool busy) { busy_ = busy; }
  // The font of the window's first button, else the form's.
  HFONT ButtonFont();

 protected:
  void ShowException(const std::string& message) override;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void BuildControls();
  void BuildAccelerators();
  void RebuildMenu();
  void Sync(Component& c);
  void Paint(HDC dc);
  RECT Placement(const ControlDesc& desc) const;  // in client coordinates
  HFONT Font(const FontDesc& desc);
  const ControlDesc* DescOf(HWND control) const;
  void FocusFirst();

  Form& form_;
  HINSTANCE instance_;
  HWND owner_;
  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HWND savedFocus_ = nullptr;
  std::map<std::string, HWND> controls_;
  std::map<HWND, const ControlDesc*> descs_;
  std::map<std::string, HFONT> fonts_;
  bool syncing_ = false;
  bool building_ = true;
  bool modal_ = false;
  bool busy_ = false;
  bool modalDone_ = false;
  int modalResult_ = 0;
};
