// platform_win32.cpp: the shipped exe's platform layer (Windows, 32-bit x86).
//
// The process entry hands straight to the entry sequence (app::runShow).
// Everything the core asks of the system goes through the functions below: a
// display-mode switch to 1280x720, a maximized popup window of a class the
// system already registered, a WGL context on the window's device context,
// GetTickCount for the start-up wait, a PeekMessageA pump that swallows
// WM_QUIT, GetAsyncKeyState for Escape, and one wave-out header holding the
// whole song.
//
// No result is examined except where a failure would leave the show frozen
// (no audio device) or running on invisibly (the window destroyed); both are
// handled where they happen below.
#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <cstdint>

#include "app/app.h"
#include "platform/playback_clock.h"
#include "player/platform.h"
#include "synth/clock.h"

namespace {

// The display-mode request: 1280x720, no bit depth, no refresh rate.
constexpr DWORD kDisplayFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFIXEDOUTPUT;  // 0x20180000
static_assert(kDisplayFields == 0x20180000);
static_assert(sizeof(DEVMODEA) == 156);

DEVMODEA makeDisplayMode() {
  DEVMODEA mode{};
  mode.dmSize = sizeof(DEVMODEA);
  mode.dmFields = kDisplayFields;
  mode.dmDisplayFixedOutput = DMDFO_DEFAULT;
  mode.dmPelsWidth = 1280;
  mode.dmPelsHeight = 720;
  return mode;
}

// The pixel-format request: a double-buffered OpenGL RGBA format with 32
// colour bits. The show never uses depth, stencil or accumulation, so the
// request names none: asking for an accumulation buffer can steer
// ChoosePixelFormat towards unaccelerated formats. The bytes at offsets 9
// (cColorBits) and 23 (cDepthBits) are the ones that carry "32-bit colour";
// offsets 8 (iPixelType) and 22 (cAccumAlphaBits) stay RGBA and 0.
constexpr PIXELFORMATDESCRIPTOR makePixelFormat() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;  // 0x21
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  return pfd;
}
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, iPixelType) == 8);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, cAccumAlphaBits) == 22);
static_assert((PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER) == 0x21);

// The window class, chosen by name, not by an integer atom, which names a
// different class from one Windows version to the next. "static" is
// predefined everywhere, takes no keyboard input, draws nothing
// but its background (there is no text), and leaves WM_CLOSE to
// DefWindowProc, so Alt+F4 destroys the window, which pumpMessages notices.
constexpr const char* kWindowClass = "static";
constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_MAXIMIZE;  // 0x91000000
static_assert(kWindowStyle == 0x91000000);

// 16-bit stereo PCM at 44100 Hz.
constexpr int kBytesPerSecond = songtime::kBytesPerSecond;

int64_t performanceCounter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

struct Win32State {
  HWND window;               // the maximized popup
  HDC dc;                    // its device context, kept for the whole run
  int width;                 // client rectangle, read once the context is current
  int height;
  HWAVEOUT waveOut;          // the wave-out device handle
  WAVEFORMATEX waveFormat;   // PCM 2 x 16 bit at 44100 Hz
  WAVEHDR waveHeader;        // one header for the whole song
  platform::PlaybackClock clock;  // the device position; the performance counter once the device is gone
};
Win32State state;

}  // namespace

namespace platform {

void openDisplay() {
  ShowCursor(FALSE);
  DEVMODEA mode = makeDisplayMode();
  ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
  state.window = CreateWindowExA(0, kWindowClass, nullptr, kWindowStyle, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
  state.dc = GetDC(state.window);
  static const PIXELFORMATDESCRIPTOR pfd = makePixelFormat();
  SetPixelFormat(state.dc, ChoosePixelFormat(state.dc, &pfd), &pfd);
  wglMakeCurrent(state.dc, wglCreateContext(state.dc));
  RECT client;
  GetClientRect(state.window, &client);
  state.width = client.right - client.left;
  state.height = client.bottom - client.top;
}

int screenWidth() { return state.width; }
int screenHeight() { return state.height; }

uint32_t tickCount() { return GetTickCount(); }

void pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is taken off the queue and ignored: it does not end the show.
    if (message.message == WM_QUIT) break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The class's own procedure destroys the window on Alt+F4 (WM_CLOSE
  // reaches DefWindowProc). Without a window the show would play on unseen
  // and unstoppable, so end the process the way the show's own exits do.
  if (!IsWindow(state.window)) ExitProcess(0);
}

void swapBuffers() { SwapBuffers(state.dc); }

// Any bit of the result: down now, or pressed since the previous query.
bool escapePressed() { return GetAsyncKeyState(VK_ESCAPE) != 0; }

void* glProcAddress(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }

void startAudio(const int16_t* samples, uint32_t byteCount) {
  state.waveFormat =
      WAVEFORMATEX{WAVE_FORMAT_PCM, 2, songtime::kFramesPerSecond, kBytesPerSecond, songtime::kBytesPerFrame, 16, 0};
  state.waveHeader = WAVEHDR{};
  state.waveHeader.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(samples));
  state.waveHeader.dwBufferLength = byteCount;
  MMRESULT opened = waveOutOpen(&state.waveOut, WAVE_MAPPER, &state.waveFormat, 0, 0, CALLBACK_NULL);
  // With no device (or one that refuses the buffer) the position would never
  // move and the show would stand still on its first frame forever. Instead
  // the clock runs from the performance counter, started here, at the rate
  // the device would have consumed bytes, and the show plays silently. A
  // device that stops reporting progress is waited for, for up to 5 s, then
  // carried over by the counter until it moves again
  // (platform/playback_clock.h has the rule).
  const bool playing = opened == MMSYSERR_NOERROR &&
                       waveOutPrepareHeader(state.waveOut, &state.waveHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
                       waveOutWrite(state.waveOut, &state.waveHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  state.clock.start(performanceCounter(), frequency.QuadPart, static_cast<int32_t>(byteCount), playing);
}

int32_t audioPositionBytes() {
  int32_t device = 0;
  // Read every frame, also while the device stands still: the clock watches
  // for it to move again.
  if (state.clock.source() != platform::PlaybackClock::Source::NoDevice) {
    MMTIME position{};
    position.wType = TIME_BYTES;
    waveOutGetPosition(state.waveOut, &position, sizeof(MMTIME));
    device = static_cast<int32_t>(position.u.cb);
  }
  return state.clock.position(device, performanceCounter());
}

[[noreturn]] void exitProcess(int code) {
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform

// GUI subsystem (linked with -mwindows): no console window. The show takes no
// command line, so the arguments are not looked at.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { app::runShow(); }
