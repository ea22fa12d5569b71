// platform.h: the one contract between the portable core and a platform layer.
//
// The core (player/, synth/) makes no operating-system call of its own. Each
// platform layer implements every function below in one file with one private
// state struct:
//   platform/win32/    the shipped exe: display mode, popup window, WGL, wave-out
//   platform/sdl/      the Linux player: SDL2 window, GL compatibility context, SDL audio
//   platform/headless/ EGL surfaceless on Mesa with a virtual clock (tests, demotool)
// CMake picks the layer; the core never tests which one it runs on.
//
// Terms: a tick count is milliseconds from an arbitrary origin that wraps at
// 2^32; an audio position is the number of bytes of the song buffer that the
// device has consumed, as a signed 32-bit count.
#pragma once
#include <cstdint>

namespace platform {

// Start-up steps after the song render: hide the cursor, request the 1280x720
// display mode, open the fullscreen window, make an OpenGL 4.1 compatibility
// context current and read the client size. A layer that can detect a missing
// capability reports it with a one-line message and a non-zero exit; the
// shipped exe checks nothing.
void openDisplay();

// Client-area size in pixels, fixed once the context is current.
int screenWidth();
int screenHeight();

// Milliseconds, wrapping at 2^32; used for the start-up wait.
uint32_t tickCount();

// Drains the window's message queue. A quit request does not end the program;
// a destroyed or closed window does (the layer exits with code 0).
void pumpMessages();

void swapBuffers();

// True if Escape is down now or was pressed since the previous call.
bool escapePressed();

// Address of a GL entry point beyond OpenGL 1.1, looked up by name.
void* glProcAddress(const char* name);

// The audio device is the synthesizer's need: see synth/clock.h.

// Ends the process with the given code; never returns.
[[noreturn]] void exitProcess(int code);

}  // namespace platform
