// The windows at the screen's DPI (LogPixels under Wine; test_wine_dpi.sh
// runs this at 144), and after a change to another: each box and panel of
// a window's description lies within the window's client area, and holds
// its controls, their texts in their own fonts included.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "about/about_boxes.h"
#include "app/main_window_description.h"
#include "platform/form.h"
#include "platform/win32/form_window.h"
#include "platform/windows/wide_text.h"

namespace {

// A control's rectangle in the description, in the form's coordinates.
Rect InForm(const FormDesc& form, const ControlDesc& desc) {
  Rect r = desc.rect;
  for (std::string_view parent = desc.parent; !parent.empty();) {
    const ControlDesc* p = nullptr;
    for (const ControlDesc& c : form.controls)
      if (parent == c.name) p = &c;
    if (!p) break;
    r.left += p->rect.left;
    r.top += p->rect.top;
    parent = p->parent;
  }
  return r;
}

bool Holds(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

RECT Scaled(const Rect& r, UINT dpi) {
  return RECT{MulDiv(r.left, dpi, 96), MulDiv(r.top, dpi, 96), MulDiv(r.left + r.width, dpi, 96),
              MulDiv(r.top + r.height, dpi, 96)};
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

bool Within(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The box or panel of the description that holds the control: the
// smallest one whose rectangle holds the control's.
const ControlDesc* BoxOf(const FormDesc& form, const ControlDesc& control) {
  const ControlDesc* best = nullptr;
  const Rect inner = InForm(form, control);
  for (const ControlDesc& c : form.controls) {
    const bool box = c.kind == ComponentKind::Panel || (c.kind == ComponentKind::Bevel && c.shape == BevelShape::Box);
    if (!box || &c == &control || !Holds(InForm(form, c), inner)) continue;
    if (!best || c.rect.width * c.rect.height < best->rect.width * best->rect.height) best = &c;
  }
  return best;
}

void ExpectWindowHoldsItsControls(const FormDesc& desc, HWND hwnd, UINT dpi) {
  SCOPED_TRACE(std::string(desc.name) + " at " + std::to_string(dpi) + " DPI");
  RECT client{};
  GetClientRect(hwnd, &client);
  // The client area is the description's, scaled: nothing cut at the bottom.
  EXPECT_GE(client.right, MulDiv(desc.clientWidth, dpi, 96));
  EXPECT_GE(client.bottom, MulDiv(desc.clientHeight, dpi, 96));
  int checked = 0;
  for (std::size_t i = 0; i < desc.controls.size(); ++i) {
    const ControlDesc& c = desc.controls[i];
    if (c.kind == ComponentKind::Panel || c.kind == ComponentKind::Bevel) {
      EXPECT_TRUE(Within(client, Scaled(InForm(desc, c), dpi))) << c.name << " " << Text(client);
      continue;
    }
    const HWND control = GetDlgItem(hwnd, 100 + static_cast<int>(i));
    ASSERT_NE(control, nullptr) << c.name;
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    // Its text, in the control's font, within the control (a button keeps
    // room for its edges).
    const int n = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(control, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), n, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // The font is the description's, scaled.
    const int described = c.font.height > 0 ? c.font.height : desc.font.height;
    EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, MulDiv(described, dpi, 96), 1) << c.name;
    const int edges = c.kind == ComponentKind::Button ? MulDiv(4, dpi, 96) : 0;
    if (c.kind != ComponentKind::Edit) {
      EXPECT_LE(extent.cx + edges, r.right - r.left) << c.name << " \"" << Utf8FromWide(text) << "\"";
      EXPECT_LE(extent.cy, r.bottom - r.top + 1) << c.name;
    }
    EXPECT_TRUE(Within(client, r)) << c.name << " " << Text(r);
    if (const ControlDesc* box = BoxOf(desc, c)) {
      EXPECT_TRUE(Within(Scaled(InForm(desc, *box), dpi), r)) << c.name << " " << Text(r) << " in " << box->name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// The window at the screen's DPI, then told that its monitor's DPI changed
// to 120 (WM_DPICHANGED, as Windows tells it when the window moves to
// another monitor).
void ExpectBoxesHoldTheirControls(Form& form, UINT expectedDpi) {
  FormWindow window(form, GetModuleHandleW(nullptr), nullptr);
  const HWND hwnd = window.Handle();
  const UINT dpi = WindowDpi(hwnd);
  if (expectedDpi) {
    EXPECT_EQ(dpi, expectedDpi);
  }
  ExpectWindowHoldsItsControls(form.Desc(), hwnd, dpi);
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  const UINT other = 120;
  RECT suggested{outer.left, outer.top, outer.left + MulDiv(outer.right - outer.left, other, dpi),
                 outer.top + MulDiv(outer.bottom - outer.top, other, dpi)};
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
  ExpectWindowHoldsItsControls(form.Desc(), hwnd, other);
}

UINT ExpectedDpi() {
  const char* dpi = std::getenv("BRINDLEMARK_TEST_DPI");
  return dpi ? static_cast<UINT>(std::atoi(dpi)) : 0;
}

TEST(WindowDpi, BoxesAndPanelsHoldTheirControls) {
  // Windows need a display: test_wine_dpi.sh runs this in an X server of its own.
  if (!std::getenv("BRINDLEMARK_TEST_DPI")) GTEST_SKIP() << "run by test_wine_dpi.sh";
  Form main(kForm1Desc);
  for (const auto& c : main.Components()) c->SetVisible(true);
  ExpectBoxesHoldTheirControls(main, ExpectedDpi());
  SetAboutLink({"https://brindlemark.example/", nullptr});
  TAboutBox russian;
  ExpectBoxesHoldTheirControls(russian, ExpectedDpi());
  TAboutBox1 english;
  ExpectBoxesHoldTheirControls(english, ExpectedDpi());
}

}  // namespace
