#include "platform/win32/accessible_name.h"

#include <objbase.h>
// The GUIDs of the annotation service and its properties, defined here.
#include <initguid.h>
#include <oleacc.h>

namespace {

IAccPropServices* Service() {
  static IAccPropServices* const service = [] {
    // COM for this thread; already there (S_FALSE) or in another mode, it
    // serves as it is.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    IAccPropServices* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&made))))
      return static_cast<IAccPropServices*>(nullptr);
    return made;
  }();
  return service;
}

}  // namespace

void SetAccessibleName(HWND control, const std::wstring& name) {
  if (IAccPropServices* service = Service())
    service->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
}
