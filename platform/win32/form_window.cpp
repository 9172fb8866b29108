/*
 * Turns a form's description into a native window and keeps window and form in step. The
 * constructor creates the window, its child controls and the accelerator table, then copies the
 * components' state to the screen through Sync; later changes reach Sync by way of
 * ComponentChanged. User input runs the other way: OnMessage hands WM_COMMAND to OnCommand, which
 * turns the identifier back into a row of the description and passes the click or edited text to
 * the form. The flags building_ and syncing_ keep the first path from running too early or setting
 * off the second. Sizes and fonts depend on dpi_, so a new DPI means new fonts and positions.
 */
#include "platform/win32/form_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "platform/win32/accessible_name.h"
#include "platform/win32/taskbar_button.h"
#include "platform/windows/wide_text.h"

namespace {

const WindowClass kFormClass{.name = L"BrindlemarkForm",
                             .style = CS_HREDRAW | CS_VREDRAW,
                             .programIcon = true,
                             .commonControls = ICC_WIN95_CLASSES};

// Control identifiers: controls by their row in the description, menu items
// by theirs, and the shortcut keys by their letter.
constexpr int kFirstControlId = 100;
// OnCommand tells its sources apart by these ranges, so they must not overlap. Below 1000 there is
// room for 900 rows of controls, and from 1000 to 2999 for 2000 menu rows; IDOK and IDCANCEL lie
// below them all.
constexpr int kFirstMenuId = 1000;
constexpr int kFirstShortcutId = 3000;

// The description's client area of a main window is its outer size less the
// frame of the classic desktop: a 4-pixel sizing border on each side, the
// 19-pixel caption and the 19-pixel menu bar.
constexpr int kClassicFrameWidth = 4 + 4;
constexpr int kClassicFrameHeight = 4 + 19 + 19 + 4;

// Asks GDI to enumerate the family: the callback runs only when there is a match, so reaching it
// at all is the answer.
bool HasFontFamily(const wchar_t* name) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters, so the last one stays the zero set by the
  // initializer and the name is terminated.
  wcsncpy(wanted.lfFaceName, name, LF_FACESIZE - 1);
  HDC dc = GetDC(nullptr);
  bool found = false;
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        // Zero stops the enumeration; one match is enough.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Windows' scalable twin of "MS Sans Serif", "Microsoft Sans Serif"; where
// it is missing (Wine), Tahoma, its successor as the dialogs' font.
const char* ScalableSansSerif() {
  // Looked up once per process, on first use, since the enumeration would otherwise run for each
  // font made.
  static const bool twin = HasFontFamily(L"Microsoft Sans Serif");
  return twin ? "Microsoft Sans Serif" : "Tahoma";
}

}  // namespace

// The order of the steps matters: OuterSize needs dpi_, the children need hwnd_, and Sync and
// RebuildMenu return at once while building_ is set. The form must outlive the window, which keeps
// a reference to it and uses it up to the destructor.
FormWindow::FormWindow(Form& form, HINSTANCE instance, HWND owner) : form_(form), instance_(instance), owner_(owner) {
  const FormDesc& desc = form.Desc();
  DWORD exStyle = WS_EX_CONTROLPARENT;
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (IsDialog()) {
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    exStyle |= WS_EX_DLGMODALFRAME;
  }
  // Made at the screen's DPI; the monitor that shows it may have another.
  dpi_ = WindowDpi(IsDialog() ? owner : nullptr);
  const SIZE outer = OuterSize();
  Create({.windowClass = kFormClass,
          .instance = instance,
          .caption = WideFromUtf8(form.Caption()),
          .style = style,
          .exStyle = exStyle,
          .width = outer.cx,
          .height = outer.cy,
          .owner = IsDialog() ? owner : nullptr});
  const UINT shownAt = WindowDpi(hwnd_);
  // Correcting the window's size is enough here: no font or control exists yet, and those made
  // below use the new dpi_.
  if (shownAt != dpi_) {
    dpi_ = shownAt;
    const SIZE size = OuterSize();
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(desc.font)), FALSE);
  if (desc.acceptFiles) DragAcceptFiles(hwnd_, TRUE);
  BuildControls();
  BuildAccelerators();
  form.SetView(this);
  building_ = false;
  for (const auto& c : form.Components()) Sync(*c);
  RebuildMenu();
  // Comes after the menu is set, because the menu bar takes its height from the client area.
  FitClient();
}

// A dialog is computed exactly from its client area and frame styles; a main window gets the
// classic frame added. A described client area of 400 by 300 gives a main window of 408 by 346
// before scaling.
SIZE FormWindow::OuterSize() const {
  const FormDesc& desc = form_.Desc();
  // The constructor first calls this before the window exists. The dialog branch then takes the
  // frame styles that the constructor is about to use instead of these values.
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  if (IsDialog()) {
    RECT r{0, 0, Scaled(desc.clientWidth), Scaled(desc.clientHeight)};
    AdjustWindowRectForDpi(r, hwnd_ ? style : WS_POPUP | WS_CAPTION | WS_SYSMENU, false,
                           hwnd_ ? exStyle : WS_EX_DLGMODALFRAME, dpi_);
    // The frame pushes the left and top edges below zero, so the size is the difference of the
    // edges and not right and bottom alone.
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // The main window: its described size; FitClient grows it when the
  // system's frame and menu bar leave less than the description's client
  // area.
  return SIZE{Scaled(desc.clientWidth + kClassicFrameWidth), Scaled(desc.clientHeight + kClassicFrameHeight)};
}

// Adds to the outer size just what the client area lacks, and never shrinks the window. If 400 is
// wanted and the client area is 392 wide, the window becomes 8 wider; a client area that is
// already larger is left as it is.
void FormWindow::FitClient() {
  const FormDesc& desc = form_.Desc();
  RECT client{}, outer{};
  GetClientRect(hwnd_, &client);
  GetWindowRect(hwnd_, &outer);
  const int growX = std::max(0, Scaled(desc.clientWidth) - static_cast<int>(client.right));
  const int growY = std::max(0, Scaled(desc.clientHeight) - static_cast<int>(client.bottom));
  if (growX == 0 && growY == 0) return;
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left + growX, outer.bottom - outer.top + growY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::ApplyDpi(UINT dpi, const RECT* suggested) {
  if (dpi == 0) return;
  // Set before everything else, since Font, Placement, Scaled and OuterSize all read it.
  dpi_ = dpi;
  // The fonts of the old DPI stay until the window goes: a progress window
  // open over this one may still draw with one of them.
  for (auto& [key, font] : fonts_) retiredFonts_.push_back(font);
  // The keys hold no DPI, so without this Font would go on returning the fonts of the old size.
  fonts_.clear();
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(form_.Desc().font)), FALSE);
  for (const auto& [control, desc] : descs_) {
    const RECT r = Placement(*desc);
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(desc->font)), TRUE);
  }
  if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scaled(600));
  // The loop above gave the labels their described width again; Sync measures their text in the
  // new font and widens them where needed. Menu items have no control description and are passed
  // over.
  for (const auto& c : form_.Components())
    if (c->Control()) Sync(*c);
  // The suggested rectangle sets both position and size. Without one the window keeps its top left
  // corner and takes the size for its description.
  if (suggested) {
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    const SIZE size = OuterSize();
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FitClient();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// The form lets go of the view first, so that it does not call into a window being taken down. The
// fonts go last, because the controls use them until the window is destroyed. The menu bar belongs
// to the window it is set on and goes with it.
FormWindow::~FormWindow() {
  form_.SetView(nullptr);
  Destroy();
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  for (auto& [key, font] : fonts_) DeleteObject(font);
  for (HFONT font : retiredFonts_) DeleteObject(font);
}

// Returns a font from the cache, made on first request. The window owns it, so callers must not
// delete it. A description without a face takes face, height and character set from the form's
// font but keeps its own bold and underline; with a face but no positive height, only the height
// comes from the form.
HFONT FormWindow::Font(const FontDesc& desc) {
  const FontDesc& formFont = form_.Desc().font;
  const FontDesc& base = desc.face.empty() ? formFont : desc;
  const int height = base.height > 0 ? base.height : formFont.height;
  // Holds everything that CreateFontW is given apart from the DPI: bold Cyrillic Tahoma of height
  // 11 is "Tahoma/11/b-c". An attribute added to the font must be added here too, or two different
  // fonts would share an entry.
  const std::string key = base.face + '/' + std::to_string(height) + '/' + (desc.bold ? 'b' : '-') +
                          (desc.underline ? 'u' : '-') + (base.cyrillic ? 'c' : '-');
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // "MS Sans Serif" is a bitmap font of a few sizes made for 96 DPI; above
  // that its scalable TrueType twin gives the scaled size.
  const bool twin = dpi_ > kDescribedDpi && base.face == "MS Sans Serif";
  const std::string face = twin ? ScalableSansSerif() : base.face;
  // The negative height asks for the height of the characters; a positive one would mean the whole
  // cell, with its internal leading, and give smaller text.
  HFONT font = CreateFontW(-Scaled(height), 0, 0, 0, desc.bold ? FW_BOLD : FW_NORMAL, FALSE, desc.underline, FALSE,
                           base.cyrillic ? RUSSIAN_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, WideFromUtf8(face).c_str());
  fonts_[key] = font;
  return font;
}

// Panels are only drawn, so a control on one is still a child of the form's window and needs
// client coordinates. The offsets of the enclosing panels are added up: a control at 5, 5 on a
// panel at 10, 20 lands at 15, 25.
RECT FormWindow::Placement(const ControlDesc& desc) const {
  int left = desc.rect.left, top = desc.rect.top;
  // A control on a panel is placed in the panel's coordinates.
  for (const char* parent = desc.parent; *parent;) {
    const ControlDesc* p = nullptr;
    for (const ControlDesc& c : form_.Desc().controls)
      if (std::string_view(c.name) == parent) p = &c;
    // A parent that is not among the controls ends the walk, and the offsets added so far count
    // from the client area.
    if (!p) break;
    left += p->rect.left;
    top += p->rect.top;
    parent = p->parent;
  }
  // Each edge scaled, so that controls side by side stay side by side.
  return RECT{Scaled(left), Scaled(top), Scaled(left + desc.rect.width), Scaled(top + desc.rect.height)};
}

void FormWindow::BuildControls() {
  const auto& descs = form_.Desc().controls;
  // The index also counts the bevels and panels skipped below, so an identifier less
  // kFirstControlId is the row in the description, which OnCommand relies on.
  for (std::size_t i = 0; i < descs.size(); ++i) {
    const ControlDesc& desc = descs[i];
    const wchar_t* cls = nullptr;
    // No WS_VISIBLE: controls start hidden, and Sync shows those whose component is visible once
    // their text is in place.
    DWORD style = WS_CHILD, exStyle = 0;
    switch (desc.kind) {
      case ComponentKind::Label:
        cls = L"STATIC";
        style |= SS_LEFT | SS_NOPREFIX;
        // Without SS_NOTIFY a static control sends no STN_CLICKED, and the label's click would
        // never reach OnCommand.
        if (*desc.onClick) style |= SS_NOTIFY | SS_PATHELLIPSIS;
        break;
      case ComponentKind::Edit:
        cls = L"EDIT";
        style |= ES_LEFT | ES_AUTOHSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ComponentKind::Button:
        cls = L"BUTTON";
        style |= desc.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
      default: continue;  // bevels and panels are drawn by the form
    }
    if (desc.tabOrder >= 0) style |= WS_TABSTOP;
    const RECT r = Placement(desc);
    HWND control =
        CreateWindowExW(exStyle, cls, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance_, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(desc.font)), FALSE);
    if (desc.kind == ComponentKind::Edit && desc.maxLength > 0)
      SendMessageW(control, EM_SETLIMITTEXT, static_cast<WPARAM>(desc.maxLength), 0);
    if (*desc.hint) {
      // One tooltip window serves all the hints. It is made with the first of them and owned by
      // this window, so it is destroyed with it.
      if (!tooltip_)
        tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance_, nullptr);
      std::wstring hint = WideFromUtf8(desc.hint);  // the tooltip keeps a copy
      TTTOOLINFOW tool{};
      // This size leaves out the structure's last member, which older common controls libraries do
      // not accept.
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      // The tool is named by its window handle, and the tooltip subclasses that window to see the
      // mouse, so no mouse messages need relaying.
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = hwnd_;
      tool.uId = reinterpret_cast<UINT_PTR>(control);
      tool.lpszText = hint.data();
      SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      // A maximum width also lets the tooltip break long hints into several lines.
      SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scaled(600));
    }
    controls_[desc.name] = control;
    // Points into the description's list of controls, which must therefore not be changed or moved
    // while the window exists.
    descs_[control] = &desc;
  }
  // The tab order is the order of the controls among their siblings.
  for (const ControlDesc* stop : TabStops(form_.Desc()))
    if (auto it = controls_.find(stop->name); it != controls_.end())
      SetWindowPos(it->second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FormWindow::BuildAccelerators() {
  std::vector<ACCEL> keys;
  for (const MenuDesc& m : form_.Desc().menu) {
    const char shortcut = ShortcutLetter(m.shortcut);
    if (!shortcut) continue;
    const WORD letter = static_cast<WORD>(shortcut);
    // Items may share a key. One entry is enough, since OnCommand asks the form which item the key
    // stands for at that moment.
    if (std::any_of(keys.begin(), keys.end(), [&](const ACCEL& a) { return a.key == letter; })) continue;
    // For letters the virtual-key code equals the capital letter. Ctrl+O becomes 3000 + 14 = 3014,
    // and OnCommand turns 3014 back into O.
    keys.push_back(ACCEL{FVIRTKEY | FCONTROL, letter, static_cast<WORD>(kFirstShortcutId + (letter - 'A'))});
  }
  if (!keys.empty()) accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

// Builds a whole new bar from the current state of the components and swaps it in, so hidden items
// are left out instead of being greyed. A submenu's row must come before the rows of its items, as
// popups is filled on the way.
void FormWindow::RebuildMenu() {
  const FormDesc& desc = form_.Desc();
  if (desc.menu.empty() || building_) return;
  HMENU bar = CreateMenu();
  std::map<std::string, HMENU, std::less<>> popups;
  for (std::size_t i = 0; i < desc.menu.size(); ++i) {
    const MenuDesc& m = desc.menu[i];
    const Component& item = form_[m.name];
    HMENU parent = bar;
    if (*m.parent) {
      auto it = popups.find(std::string_view(m.parent));
      if (it == popups.end()) continue;  // its menu is hidden
      parent = it->second;
    }
    if (!item.Visible()) continue;
    const UINT check = item.Checked() ? MF_CHECKED : MF_UNCHECKED;
    std::wstring caption = WideFromUtf8(item.Caption());
    if (IsSubmenu(desc, m.name)) {
      HMENU popup = CreatePopupMenu();
      popups[m.name] = popup;
      AppendMenuW(parent, MF_POPUP | MF_STRING | check, reinterpret_cast<UINT_PTR>(popup), caption.c_str());
    } else if (item.Kind() == ComponentKind::Separator) {
      AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
    } else {
      // The text after the tab is only shown, at the right edge; the key itself works through the
      // accelerator table.
      if (*m.shortcut) caption += L"\t" + WideFromUtf8(m.shortcut);
      // Hidden rows are counted as well, so row 3 is 1003 whatever is shown, and OnCommand can
      // index the description with it.
      AppendMenuW(parent, MF_STRING | check, kFirstMenuId + i, caption.c_str());
    }
  }
  // The old bar is destroyed only after the new one has replaced it: SetMenu does not free the
  // menu it detaches, and DestroyMenu frees its popups with it.
  HMENU old = menu_;
  menu_ = bar;
  SetMenu(hwnd_, bar);
  if (old) DestroyMenu(old);
  DrawMenuBar(hwnd_);
}

void FormWindow::ComponentChanged(Component& c) { Sync(c); }

// Brings the screen up to date with one component. A menu item rebuilds the menu, a component
// without a native control repaints the window, and a control gets its text, size and visibility.
void FormWindow::Sync(Component& c) {
  if (building_) return;
  if (c.MenuItem()) {
    RebuildMenu();
    return;
  }
  auto it = controls_.find(c.Name());
  if (it == controls_.end()) {
    InvalidateRect(hwnd_, nullptr, TRUE);  // a bevel or panel
    return;
  }
  HWND control = it->second;
  const ControlDesc& desc = *c.Control();
  // SetWindowTextW makes an edit control send EN_CHANGE before it returns. OnCommand ignores it
  // while this is set; otherwise the program's own text would be reported as typed by the user.
  syncing_ = true;
  if (desc.kind == ComponentKind::Edit) {
    const std::wstring text = WideFromUtf8(c.Text());
    const int n = GetWindowTextLengthW(control);
    std::wstring shown(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(control, shown.data(), n + 1);
    shown.resize(static_cast<std::size_t>(n));
    // Setting the text again, even unchanged, would put the caret back at the start, so equal text
    // is left alone.
    if (shown != text) SetWindowTextW(control, text.c_str());
    // A field's caption is its name for screen readers: the label before it
    // in the window's order is another control's.
    SetAccessibleName(control, WideFromUtf8(c.Caption()));
  } else {
    const std::wstring caption = WideFromUtf8(c.Caption());
    SetWindowTextW(control, caption.c_str());
    if (desc.kind == ComponentKind::Label && !desc.wrap) {
      // Labels size themselves to their text, as on the classic desktop; a
      // link label stays within its panel and shortens a long address.
      HDC dc = GetDC(control);
      // The control's DC comes with the default font and not the one set by WM_SETFONT, so the
      // font has to be selected for the measurement to match the drawn text.
      HGDIOBJ old = SelectObject(dc, Font(desc.font));
      SIZE extent{};
      GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
      SelectObject(dc, old);
      ReleaseDC(control, dc);
      const RECT r = Placement(desc);
      int width = std::max<int>(extent.cx, r.right - r.left);
      // A link label on a panel may reach to 4 pixels before the panel's right edge: at left 10 on
      // a panel 300 wide it gets at most 286 before scaling. SS_PATHELLIPSIS shortens text that is
      // longer.
      if (*desc.onClick && *desc.parent) {
        for (const ControlDesc& p : form_.Desc().controls)
          if (std::string_view(p.name) == desc.parent)
            width = std::min(width, Scaled(p.rect.width - desc.rect.left - 4));
      }
      SetWindowPos(control, nullptr, r.left, r.top, width, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(control, c.Visible() ? SW_SHOWNA : SW_HIDE);
  syncing_ = false;
}

const ControlDesc* FormWindow::DescOf(HWND control) const {
  auto it = descs_.find(control);
  return it == descs_.end() ? nullptr : it->second;
}

// Draws the components that have no window of their own, in the order of the description, so a
// later one lies over an earlier one. WS_CLIPCHILDREN keeps the drawing off the native controls.
void FormWindow::Paint(HDC dc) {
  for (const ControlDesc& desc : form_.Desc().controls) {
    if (desc.kind != ComponentKind::Bevel && desc.kind != ComponentKind::Panel) continue;
    if (!form_[desc.name].Visible()) continue;
    RECT r = Placement(desc);
    if (desc.kind == ComponentKind::Panel) {
      // Outer bevel lowered, inner bevel raised.
      DrawEdge(dc, &r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
    } else if (desc.shape == BevelShape::TopLine) {
      DrawEdge(dc, &r, desc.style == BevelStyle::Lowered ? EDGE_ETCHED : EDGE_BUMP, BF_TOP);
    } else {
      DrawEdge(dc, &r, desc.style == BevelStyle::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
  }
}

HFONT FormWindow::ButtonFont() {
  for (const ControlDesc& desc : form_.Desc().controls)
    if (desc.kind == ComponentKind::Button) return Font(desc.font);
  return Font(form_.Desc().font);
}

void FormWindow::FocusFirst() {
  const ControlDesc* first = form_.FirstTabStop();
  // Without a tab stop, or when it has no native control, the focus stays where it is.
  if (auto it = first ? controls_.find(first->name) : controls_.end(); it != controls_.end()) SetFocus(it->second);
}

// Centres by the outer size: on a work area 1920 wide starting at 0, a window of 800 goes to 560.
void FormWindow::ShowCentred() {
  RECT area{}, outer{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(hwnd_, &outer);
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - w) / 2,
               area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  FocusFirst();
}

// Runs a message loop of its own until EndModal sets modalDone_. The result and flag are reset
// first, so the same window can be shown again.
int FormWindow::ShowModal() {
  DisableOwner(owner_);
  modal_ = true;
  modalDone_ = false;
  modalResult_ = 0;
  ShowCentred();
  const std::optional<int> quit =
      RunMessageLoop([this] { return modalDone_; }, [this](MSG& msg) { return PreTranslate(msg); });
  modal_ = false;
  ReleaseOwner();
  // The inner loop has taken the quit message, so it is posted again for the loop outside to end
  // too.
  if (quit) PostQuitMessage(*quit);
  return modalResult_;
}

// Does not ask busy_, which holds back only WM_CLOSE. After the window is gone it does nothing.
void FormWindow::Close() {
  if (!hwnd_) return;
  if (IsDialog()) {
    EndModal(0);
  } else {
    DestroyWindow(hwnd_);
  }
}

void ShowExceptionBox(const std::string& message) {
  MessageBoxW(nullptr, WideFromTarget(message).c_str(), WideFromUtf8(ApplicationTitle()).c_str(), MB_ICONERROR | MB_OK);
}

void FormWindow::ShowException(const std::string& message) { ShowExceptionBox(message); }

// While ShowModal runs, this only records the result and lets its loop end. The window is hidden
// here only when it was not shown modally.
void FormWindow::EndModal(int result) {
  modalResult_ = result;
  modalDone_ = true;
  if (!modal_) ShowWindow(hwnd_, SW_HIDE);
}

// A disabled window, such as the owner of an open modal dialog, gets no shortcuts, so its menu
// commands cannot run behind the dialog.
bool FormWindow::PreTranslate(MSG& msg) {
  if (accelerators_ && IsWindowEnabled(hwnd_) && TranslateAcceleratorW(hwnd_, accelerators_, &msg)) return true;
  return WindowBase::PreTranslate(msg);
}

void FormWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const auto& controls = form_.Desc().controls;
  const auto& menu = form_.Desc().menu;
  // An accelerator arrives with 1 in the high word and no handle, a menu choice with 0 and no
  // handle, and a control's notification with the control's handle in lParam.
  if (lParam == 0 && code == 1 && id >= kFirstShortcutId && id < kFirstShortcutId + 26) {
    // A shortcut key: the item of the menu shown that carries it.
    const std::string key = ShortcutName(static_cast<char>('A' + (id - kFirstShortcutId)));
    if (Component* item = form_.ShortcutTarget(key)) ClickFromScreen(form_, item->Name());
    return;
  }
  if (lParam == 0 && id >= kFirstMenuId && id < kFirstMenuId + static_cast<int>(menu.size())) {
    ClickFromScreen(form_, menu[static_cast<std::size_t>(id - kFirstMenuId)].name);
    return;
  }
  if (id == IDOK || id == IDCANCEL) {
    // Enter presses the default button; Escape does nothing (no Cancel button).
    if (id == IDOK)
      for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].isDefault && form_[controls[i].name].Visible()) {
          ClickFromScreen(form_, controls[i].name);
          if (controls[i].modalResult) EndModal(controls[i].modalResult);
        }
    return;
  }
  if (id < kFirstControlId || id >= kFirstControlId + static_cast<int>(controls.size())) return;
  const ControlDesc& desc = controls[static_cast<std::size_t>(id - kFirstControlId)];
  switch (desc.kind) {
    case ComponentKind::Button:
      if (code == BN_CLICKED) {
        ClickFromScreen(form_, desc.name);
        // Ends the dialog only after the click has been handled, so this result replaces one that
        // the handler may have set.
        if (desc.modalResult) EndModal(desc.modalResult);
      }
      break;
    case ComponentKind::Label:
      if (code == STN_CLICKED) ClickFromScreen(form_, desc.name);
      break;
    case ComponentKind::Edit:
      if (code == EN_CHANGE && !syncing_) {
        HWND control = reinterpret_cast<HWND>(lParam);
        const int n = GetWindowTextLengthW(control);
        std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
        GetWindowTextW(control, text.data(), n + 1);
        text.resize(static_cast<std::size_t>(n));
        form_[desc.name].TextEditedByUser(Utf8FromWide(text));
      }
      break;
    default: break;
  }
}

LRESULT FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // This message's number is registered at run time, so it cannot be a case label below.
  if (message == TaskbarButtonCreatedMessage()) {
    TaskbarButtonCreated(hwnd_);
    return 0;
  }
  switch (message) {
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_DPICHANGED: ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_SETCURSOR: {
      // wParam is the window under the cursor. Child controls offer this message to their parent
      // first, and TRUE keeps them from setting their own cursor afterwards.
      const ControlDesc* desc = DescOf(reinterpret_cast<HWND>(wParam));
      if (desc && desc->linkCursor) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      if (OnActivate(LOWORD(wParam) != WA_INACTIVE)) return 0;
      break;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_CLOSE:
      if (busy_) return 0;
      if (IsDialog()) {
        // The window is kept, so the dialog can be shown again; the destructor takes it down.
        EndModal(0);
      } else {
        DestroyWindow(hwnd_);
      }
      return 0;
    default: break;
  }
  return WindowBase::OnMessage(message, wParam, lParam);
}

bool FormWindow::OnActivate(bool active) {
  // The focus comes back to the control that had it.
  if (!active) {
    savedFocus_ = GetFocus();
    return false;
  }
  // The saved control may have been hidden or destroyed meanwhile; false then leaves the
  // activation to the default handling.
  if (!savedFocus_ || !IsChild(hwnd_, savedFocus_) || !IsWindowVisible(savedFocus_)) return false;
  SetFocus(savedFocus_);
  return true;
}

void FormWindow::OnDropFiles(HDROP drop) {
  // The dropped files' paths, in UTF-8 as the program's paths are.
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length leaves out the terminating zero: a path of 8 characters needs a buffer of 9, cut
    // back to 8 afterwards.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(Utf8FromWide(path));
  }
  // Frees the drop's memory, so the paths must be copied out before this.
  DragFinish(drop);
  // The drop is answered once this message is over; the files run
  // afterwards.
  if (!busy_ && form_.TakesFiles()) CurrentPlatform().Later([this, paths] { DropFromScreen(form_, paths); });
}

COLORREF FormWindow::StaticTextColour(HWND control) const {
  const ControlDesc* desc = DescOf(control);
  // Zero stands for no colour of its own and leaves the choice to the base class. Other values
  // hold red in the high byte and COLORREF holds it in the low one, so 0x0000FF, blue, becomes
  // RGB(0, 0, 255).
  const std::uint32_t rgb = desc ? desc->font.colour : 0;
  return rgb ? RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) : WindowBase::StaticTextColour(control);
}

void FormWindow::OnDestroyed() {
  // The end of a dialog's window must not end the program's message loop.
  if (!IsDialog()) PostQuitMessage(0);
}
