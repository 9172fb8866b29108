#include "platform/win32/taskbar_button.h"

#include <objbase.h>
#include <shobjidl.h>

namespace {

// The taskbar's interface, once the button exists; null where the system
// has none.
ITaskbarList3* taskbar = nullptr;
// The progress last shown, so that a refresh that changes nothing asks
// nothing of the taskbar.
TBPFLAG shownState = TBPF_NOPROGRESS;
ULONGLONG shownDone = 0;

// The progress scale: steps of the run's bytes, whatever their number.
constexpr ULONGLONG kSteps = 1000;

HWND ButtonWindow(HWND window) { return window ? GetAncestor(window, GA_ROOTOWNER) : nullptr; }

}  // namespace

UINT TaskbarButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void TaskbarButtonCreated(HWND) {
  if (taskbar) return;
  // COM for this thread; already there (S_FALSE) or in another mode, it
  // serves as it is.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ITaskbarList3* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(&list))) ||
      !list)
    return;
  if (FAILED(list->HrInit())) {
    list->Release();
    return;
  }
  taskbar = list;
  shownState = TBPF_NOPROGRESS;
}

void ShowTaskbarProgress(HWND window, std::uint64_t done, std::uint64_t total) {
  const HWND button = ButtonWindow(window);
  if (!taskbar || !button) return;
  if (total == 0) {
    if (shownState != TBPF_INDETERMINATE) taskbar->SetProgressState(button, TBPF_INDETERMINATE);
    shownState = TBPF_INDETERMINATE;
    return;
  }
  const ULONGLONG step = static_cast<ULONGLONG>(static_cast<long double>(done < total ? done : total) * kSteps /
                                                static_cast<long double>(total));
  if (shownState != TBPF_NORMAL) taskbar->SetProgressState(button, TBPF_NORMAL);
  if (shownState != TBPF_NORMAL || step != shownDone) taskbar->SetProgressValue(button, step, kSteps);
  shownState = TBPF_NORMAL;
  shownDone = step;
}

void ClearTaskbarProgress(HWND window) {
  const HWND button = ButtonWindow(window);
  if (!taskbar || !button) return;
  taskbar->SetProgressState(button, TBPF_NOPROGRESS);
  shownState = TBPF_NOPROGRESS;
}

void FlashIfInBackground(HWND window) {
  const HWND button = ButtonWindow(window);
  if (!button || !IsWindowVisible(button)) return;
  const HWND front = GetForegroundWindow();
  if (front && ButtonWindow(front) == button) return;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = button;
  flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
}
