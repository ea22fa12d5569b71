/*
 * Implements the platform layer with no window or sound card: openDisplay builds a surfaceless
 * Mesa EGL display, a desktop OpenGL compatibility context and an off-screen pbuffer as its
 * current surface. All state sits in one file-scope struct that the headless setters write and the
 * platform functions read. A test calls setScreenSize before openDisplay, then drives audio
 * position and Escape by hand. Any setup failure prints one line and exits with status 2.
 */
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headless.h"
#include "player/gl.h"
#include "player/platform.h"
#include "synth/clock.h"

namespace {

// Defaults of 1280x720 apply when setScreenSize is not called before openDisplay.
struct HeadlessState {
  int width = 1280;
  int height = 720;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  int32_t audioBytes = 0;
  const int16_t* audio = nullptr;
  bool escape = false;
};
HeadlessState state;

// One line under the name of the program this layer runs in (demotool, a test).
[[noreturn]] void fail(const char* what) {
  // program_invocation_short_name is glibc's short name of the running program.
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  std::exit(2);
}

}  // namespace

namespace headless {
void setScreenSize(int width, int height) {
  state.width = width;
  state.height = height;
}
void setAudioPositionBytes(int32_t bytes) { state.audioBytes = bytes; }
const int16_t* startedAudio() { return state.audio; }
void pressEscape() { state.escape = true; }
// Needs a current context, so only valid after openDisplay.
const char* renderer() { return reinterpret_cast<const char*>(gl::core11.getString(GL_RENDERER)); }
const char* version() { return reinterpret_cast<const char*>(gl::core11.getString(GL_VERSION)); }
}  // namespace headless

namespace platform {

void openDisplay() {
  // A second call returns at once, so a size set later never resizes the pbuffer.
  if (state.context != EGL_NO_CONTEXT) return;  // one context per process
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) fail("EGL lacks eglGetPlatformDisplayEXT");
  state.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (state.display == EGL_NO_DISPLAY || !eglInitialize(state.display, nullptr, nullptr))
    fail("no surfaceless EGL display (Mesa's EGL is needed)");
  if (!eglBindAPI(EGL_OPENGL_API)) fail("EGL cannot bind desktop OpenGL");

  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE,  8, EGL_GREEN_SIZE, 8,
                                  EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE, 8, EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_BIT,   EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Only the first matching config is taken.
  if (!eglChooseConfig(state.display, configAttribs, &config, 1, &count) || count < 1)
    fail("no RGBA pbuffer config for desktop OpenGL");

  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  state.context = eglCreateContext(state.display, config, EGL_NO_CONTEXT, contextAttribs);
  if (state.context == EGL_NO_CONTEXT) fail("no OpenGL 4.1 compatibility context");

  // The pbuffer takes whatever size the state holds at this moment.
  const EGLint surfaceAttribs[] = {EGL_WIDTH, state.width, EGL_HEIGHT, state.height, EGL_NONE};
  state.surface = eglCreatePbufferSurface(state.display, config, surfaceAttribs);
  if (state.surface == EGL_NO_SURFACE) fail("cannot create the off-screen surface");
  if (!eglMakeCurrent(state.display, state.surface, state.surface, state.context)) fail("eglMakeCurrent failed");

  char reason[256];
  // A non-null result is the message passed to fail.
  if (const char* missing = gl::missingCapability(reason, sizeof reason)) fail(missing);
}

int screenWidth() { return state.width; }
int screenHeight() { return state.height; }

// Milliseconds truncated to 32 bits wrap about every 49.7 days; the steady clock's epoch is
// unspecified, so only differences mean anything.
uint32_t tickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void pumpMessages() {}

void swapBuffers() {
  gl::core11.finish();
  eglSwapBuffers(state.display, state.surface);
}

// One-shot: pressEscape sets the flag and the first call here clears it.
bool escapePressed() {
  const bool pressed = state.escape;
  state.escape = false;
  return pressed;
}

void* glProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// Only the pointer is kept for startedAudio; the length is ignored and nothing plays.
void startAudio(const int16_t* samples, uint32_t) { state.audio = samples; }

int32_t audioPositionBytes() { return state.audioBytes; }

// _Exit skips atexit handlers and static destructors, so buffered output is flushed first.
void exitProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform
