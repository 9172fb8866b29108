// Drops files on the window whose title is the first argument, as the shell
// does when files are dragged onto it: a DROPFILES block of the remaining
// arguments (full paths) in the window's process, and WM_DROPFILES posted
// to the window with it. Exit status 0 when the drop was posted, 1 when the
// window was not found or the block could not be placed.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  HWND window = argv && argc >= 3 ? FindWindowW(nullptr, argv[1]) : nullptr;
  if (!window) return 1;
  // The names, each ended by a NUL, and one more NUL after the last.
  std::wstring names;
  for (int i = 2; i < argc; ++i) {
    names += argv[i];
    names += L'\0';
  }
  names += L'\0';
  LocalFree(argv);

  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  RECT client;
  GetClientRect(window, &client);
  header.pt = {client.right / 2, client.bottom / 2};
  std::string block(sizeof header + names.size() * sizeof(wchar_t), '\0');
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));

  // The block must be readable in the window's process, where DragQueryFile
  // reads it; a fixed block's address is its handle there.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process);
  if (!target) return 1;
  void* remote = VirtualAllocEx(target, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool placed = remote && WriteProcessMemory(target, remote, block.data(), block.size(), nullptr);
  CloseHandle(target);
  return placed && PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) ? 0 : 1;
}
