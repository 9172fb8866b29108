// Native Win32 windows built from a form's description: BUTTON, EDIT and
// STATIC controls, bevels and panels drawn as edges, the menu bar with its
// check marks and shortcut keys, and a tooltip for a control's hint. The
// window mirrors the form's components as they change.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/platform.h"
#include "platform/win32/window_base.h"
// After windows.h: HDROP.
#include <shellapi.h>

// The application's exception box: error icon, captioned with its title,
// owned by no window.
void ShowExceptionBox(const std::string& message);

class FormWindow : public FormView, public WindowBase {
 public:
  // `owner` is the window that a dialog form stays above; null for the main window.
  FormWindow(Form& form, HINSTANCE instance, HWND owner);
  ~FormWindow() override;

  Form& Model() const { return form_; }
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
  // The menu's shortcut keys, then the dialog keys among the controls.
  bool PreTranslate(MSG& msg) override;
  // While busy, the close box and Alt+F4 leave the main window open.
  void SetBusy(bool busy) { busy_ = busy; }
  // The font of the window's first button, else the form's.
  HFONT ButtonFont();

 protected:
  void ShowException(const std::string& message) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A label in the colour of its description's font.
  COLORREF StaticTextColour(HWND control) const override;
  // The main window's end ends the message loop.
  void OnDestroyed() override;

 private:
  void OnCommand(WPARAM wParam, LPARAM lParam);
  // The window activated or left: true when the focus went back to the
  // control that had it.
  bool OnActivate(bool active);
  // Files dropped on the window, handed to the form afterwards.
  void OnDropFiles(HDROP drop);
  void BuildControls();
  void BuildAccelerators();
  void RebuildMenu();
  void Sync(Component& c);
  void Paint(HDC dc);
  RECT Placement(const ControlDesc& desc) const;  // in client coordinates, at the window's DPI
  HFONT Font(const FontDesc& desc);               // at the window's DPI
  int Scaled(int length) const { return ScaledForDpi(length, dpi_); }
  // The window's own size for the description at its DPI.
  SIZE OuterSize() const;
  // Grows the window until its client area holds the description's.
  void FitClient();
  // A new DPI (the window moved to another monitor, or the monitor's scale
  // changed): the fonts, the controls and the window scaled to it, the
  // window in `suggested` (screen coordinates) when given.
  void ApplyDpi(UINT dpi, const RECT* suggested);
  const ControlDesc* DescOf(HWND control) const;
  void FocusFirst();

  Form& form_;
  HINSTANCE instance_;
  HWND owner_;
  HWND tooltip_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HWND savedFocus_ = nullptr;
  std::map<std::string, HWND> controls_;
  std::map<HWND, const ControlDesc*> descs_;
  std::map<std::string, HFONT> fonts_;
  std::vector<HFONT> retiredFonts_;  // of an earlier DPI
  UINT dpi_ = kDescribedDpi;
  bool syncing_ = false;
  bool building_ = true;
  bool modal_ = false;
  bool busy_ = false;
  bool modalDone_ = false;
  int modalResult_ = 0;
};
