// Prints what the shortcut (.lnk) named by the one argument holds, read
// through the shell's IShellLink as Explorer reads it, one field a line in
// UTF-8: "target=", "folder=" (its "Start in"), "arguments=", "description=".
// Exit status 0 when it was read, 1 when not.
#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>

#include <string>

namespace {

void Print(const char* field, const wchar_t* value) {
  std::string line = field;
  int size = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, value, -1, text.data(), size, nullptr, nullptr);
  line += text + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

bool Read(const wchar_t* path) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  IPersistFile* file = nullptr;
  bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Load(path, STGM_READ));
  if (read) {
    wchar_t text[INFOTIPSIZE] = L"";
    link->GetPath(text, MAX_PATH, nullptr, 0);
    Print("target=", text);
    text[0] = L'\0';
    link->GetWorkingDirectory(text, MAX_PATH);
    Print("folder=", text);
    text[0] = L'\0';
    link->GetArguments(text, INFOTIPSIZE);
    Print("arguments=", text);
    text[0] = L'\0';
    link->GetDescription(text, INFOTIPSIZE);
    Print("description=", text);
  }
  if (file) file->Release();
  link->Release();
  return read;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool read = false;
  if (argv && argc == 2 && SUCCEEDED(CoInitialize(nullptr))) {
    read = Read(argv[1]);
    CoUninitialize();
  }
  LocalFree(argv);
  return read ? 0 : 1;
}
