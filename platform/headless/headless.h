// headless.h: the platform layer for tests and the developer tool.
//
// An OpenGL 4.5 compatibility context on Mesa through EGL with no display
// server; the "window" is an off-screen pbuffer of the requested size, so
// framebuffer 0 exists and can be read back. Audio is a virtual device whose
// byte position the caller sets; the tick count is the real monotonic clock.
#pragma once
#include <cstdint>

namespace headless {

// Size of the pbuffer that stands in for the window; set before openDisplay.
void setScreenSize(int width, int height);

// Position reported by platform::audioPositionBytes.
void setAudioPositionBytes(int32_t bytes);

// Whether platform::startAudio was called (with the buffer it was given).
const int16_t* startedAudio();

// Sets Escape as pressed for the next platform::escapePressed call.
void pressEscape();

// The GL_RENDERER and GL_VERSION strings of the current context.
const char* renderer();
const char* version();

}  // namespace headless
