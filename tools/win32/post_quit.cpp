// post_quit.exe: posts WM_QUIT to the thread that owns the show's window, so a
// test under Wine can check that the exe swallows it and plays on. The show's
// window is the visible top-level popup of the system class "static".
// Prints the thread it posted to; exit code 1 if no such window exists.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK findShowWindow(HWND window, LPARAM result) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  if (lstrcmpiA(className, "static") == 0 && (style & WS_POPUP) && (style & WS_VISIBLE)) {
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main() {
  HWND window = nullptr;
  EnumWindows(&findShowWindow, reinterpret_cast<LPARAM>(&window));
  if (!window) {
    std::fprintf(stderr, "post_quit: no visible popup window of class static\n");
    return 1;
  }
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (!PostThreadMessageA(thread, WM_QUIT, 0, 0)) {
    std::fprintf(stderr, "post_quit: PostThreadMessageA failed (%lu)\n", GetLastError());
    return 1;
  }
  std::printf("posted WM_QUIT to thread %lu\n", thread);
  return 0;
}
