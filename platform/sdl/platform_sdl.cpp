// platform_sdl.cpp: the platform layer of the Linux player (SDL2).
//
// Implements the platform contract (player/platform.h) and the extras the
// player's own files use (sdl_layer.h). By default fullscreen with a
// 1280x720 display-mode request, an OpenGL 4.1 compatibility context, the
// picture size taken from the drawable, and the song played once through
// SDL audio with the clock taken from the bytes the device has consumed.
//
// Unlike the exe this layer checks what it is given: no video, or a context
// without 4.1 and the compatibility profile, ends the program with a one-line
// message and exit code 1; no audio device falls back to a monotonic clock
// with a one-line notice. A device that stops reporting progress is waited
// for, for up to 5 s, then taken as gone and replaced by the monotonic clock
// until it moves again, each step told in one line
// (platform/playback_clock.h). Closing the window ends the program with code
// 0.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/playback_clock.h"
#include "platform/sdl/sdl_layer.h"
#include "player/gl.h"
#include "player/platform.h"
#include "synth/clock.h"
#include "synth/song_time.h"

namespace {

struct SdlState {
  sdl_layer::Settings settings;
  sdl_layer::Hooks hooks;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int windowWidth = 0;            // drawable size, read once the context is current
  int windowHeight = 0;
  int width = 0;                  // the picture's size
  int height = 0;
  bool escapeSeen = false;        // an Escape key-down event since the last test
  bool escapeReported = false;    // the last Escape test said yes
  bool windowClosed = false;      // the window was closed
  SDL_AudioDeviceID audio = 0;    // 0: no device, the fallback clock runs
  const int16_t* samples = nullptr;  // the song, kept for playing from another byte
  uint32_t songBytes = 0;
  uint32_t queuedBytes = 0;       // bytes handed to the device queue
  int32_t startBytes = 0;         // song bytes before the position the device counts from
  platform::PlaybackClock clock;  // the device position, waited for or carried over when it stops
  int32_t lastPosition = 0;       // the position read last
  bool held = false;              // playback held (paused)
  int32_t heldPosition = 0;       // the position reported while held
};
SdlState state;

// Ends the program with a one-line message "demo: what: detail" and code 1.
[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "demo: %s%s%s\n", what, detail && *detail ? ": " : "", detail ? detail : "");
  SDL_Quit();
  std::exit(1);
}

[[noreturn]] void endOnClose() {
  state.windowClosed = true;
  platform::exitProcess(0);
}

void startClock() {
  state.clock.start(static_cast<int64_t>(SDL_GetPerformanceCounter()),
                    static_cast<int64_t>(SDL_GetPerformanceFrequency()),
                    static_cast<int32_t>(state.songBytes) - state.startBytes, state.audio != 0);
}

// The first start of playback: the clock, and the player told.
void startPlaying() {
  startClock();
  if (state.hooks.playbackStarted) state.hooks.playbackStarted();
}

// Clears the device queue and queues the song from `byte` on; the clock
// restarts from there (on the device, or on the counter without one).
void queueFrom(int32_t byte) {
  state.startBytes = byte;
  if (state.audio != 0) {
    SDL_ClearQueuedAudio(state.audio);
    state.queuedBytes = state.songBytes - static_cast<uint32_t>(byte);
    SDL_QueueAudio(state.audio, state.samples + byte / 2, state.queuedBytes);
    SDL_PauseAudioDevice(state.audio, 0);
  }
  startClock();
}

}  // namespace

namespace sdl_layer {

void configure(const Settings& settings) { state.settings = settings; }
void setHooks(const Hooks& hooks) { state.hooks = hooks; }
SDL_Window* window() { return state.window; }
int windowWidth() { return state.windowWidth; }
int windowHeight() { return state.windowHeight; }

void setPictureSize(int width, int height) {
  state.width = width;
  state.height = height;
}

void setStartByte(int32_t byte) { state.startBytes = byte; }

void playFrom(int32_t byte) {
  if (state.held)
    state.heldPosition = byte;
  else
    queueFrom(byte);
}

void useSamples(const int16_t* samples) { state.samples = samples; }

void hold(bool held) {
  if (held == state.held) return;
  if (held) {
    state.heldPosition = platform::audioPositionBytes();
    state.held = true;
    if (state.audio != 0) SDL_PauseAudioDevice(state.audio, 1);
  } else {
    state.held = false;
    queueFrom(state.heldPosition);
  }
}

bool held() { return state.held; }

const char* clockSource() {
  switch (state.clock.source()) {
    case platform::PlaybackClock::Source::Device: return "device";
    case platform::PlaybackClock::Source::Paused: return "waiting for the paused device";
    case platform::PlaybackClock::Source::Gone: return "system clock, the device gone";
    case platform::PlaybackClock::Source::CatchingUp: return "holding until the device catches up";
    case platform::PlaybackClock::Source::NoDevice: break;
  }
  return "system clock";
}

int pauses() { return state.clock.pauses(); }
int32_t lastPosition() { return state.lastPosition; }

}  // namespace sdl_layer

namespace platform {

void openDisplay() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fail("cannot open the display", SDL_GetError());
  // With no display SDL settles on a driver that shows nothing; a player that
  // plays the whole show unseen helps nobody, unless that driver was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !SDL_getenv("SDL_VIDEODRIVER"))
    fail("no display to show the picture on (DISPLAY and WAYLAND_DISPLAY are unset or unreachable)", nullptr);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The show never uses depth or stencil.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  // Fullscreen with SDL_WINDOW_FULLSCREEN (not _DESKTOP) switches the display
  // to the mode closest to the window size: the 1280x720 request. A display
  // with no mode that large would keep a 1280x720 window that hangs off the
  // screen; the window then covers the desktop at its own size (asked for
  // outright, since without a window manager nobody resizes it), and the
  // picture takes the window's size like any other.
  Uint32 flags = SDL_WINDOW_OPENGL | (state.settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN);
  int width = state.settings.width, height = state.settings.height;
  if (!state.settings.windowed) {
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    SDL_DisplayMode closest, desktop;
    if (!SDL_GetClosestDisplayMode(0, &want, &closest) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      flags = SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP;
      width = desktop.w;
      height = desktop.h;
    }
  }
  state.window = SDL_CreateWindow("demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!state.window) fail("cannot open the window", SDL_GetError());
  state.context = SDL_GL_CreateContext(state.window);
  if (!state.context) fail("cannot create an OpenGL 4.1 compatibility context", SDL_GetError());
  if (SDL_GL_MakeCurrent(state.window, state.context) != 0) fail("cannot use the OpenGL context", SDL_GetError());
  char reason[256];
  if (const char* missing = gl::missingCapability(reason, sizeof reason)) fail(missing, nullptr);
  SDL_GL_GetDrawableSize(state.window, &state.windowWidth, &state.windowHeight);
  state.width = state.windowWidth;
  state.height = state.windowHeight;
}

int screenWidth() { return state.width; }
int screenHeight() { return state.height; }

uint32_t tickCount() { return SDL_GetTicks(); }

void pumpMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        endOnClose();
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) endOnClose();
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) state.escapeSeen = true;
        if (state.hooks.keyDown) state.hooks.keyDown(event.key);
        break;
      default:
        break;
    }
  }
}

void swapBuffers() {
  if (state.hooks.beforeSwap) state.hooks.beforeSwap();
  SDL_GL_SwapWindow(state.window);
  if (state.hooks.afterSwap) state.hooks.afterSwap();
}

// Down now, or a key-down event seen since the previous test, taken off the
// queue or still on it. Pumping here refreshes the key state and the queue
// without taking events off it; the next pumpMessages still sees them. A key
// tapped while the frame was drawn (down and up again before this test) is
// found on the queue, so it ends the run after this frame, not the next.
bool escapePressed() {
  SDL_PumpEvents();
  bool queued = false;
  SDL_Event events[32];
  const int count = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int i = 0; i < count; ++i) queued = queued || events[i].key.keysym.scancode == SDL_SCANCODE_ESCAPE;
  const bool pressed = state.escapeSeen || queued || SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE];
  state.escapeSeen = false;
  state.escapeReported = pressed;
  return pressed;
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void startAudio(const int16_t* samples, uint32_t byteCount) {
  state.samples = samples;
  state.songBytes = byteCount;
  if (state.settings.mute) {
    startPlaying();
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "demo: no audio (%s); playing silently on the system clock\n", SDL_GetError());
    startPlaying();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = songtime::kFramesPerSecond;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  // A short device buffer: the position advances in steps of this many
  // frames (512 frames, 11.6 ms), and the picture moves with it.
  want.samples = 512;
  want.callback = nullptr;  // queued, not pulled
  // No allowed changes: SDL converts if the device differs, so the queue is in
  // the song's own format and its byte counts are the song's.
  state.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (state.audio == 0) {
    std::fprintf(stderr, "demo: no audio device (%s); playing silently on the system clock\n", SDL_GetError());
    startPlaying();
    return;
  }
  // The whole song (from the start byte on) in one go; SDL keeps its own copy.
  if (SDL_QueueAudio(state.audio, samples + state.startBytes / 2, byteCount - state.startBytes) != 0) {
    std::fprintf(stderr, "demo: the audio device refused the song (%s); playing silently on the system clock\n",
                 SDL_GetError());
    SDL_CloseAudioDevice(state.audio);
    state.audio = 0;
    startPlaying();
    return;
  }
  state.queuedBytes = byteCount - state.startBytes;
  SDL_PauseAudioDevice(state.audio, 0);
  startPlaying();
}

int32_t audioPositionBytes() {
  if (state.held) return state.heldPosition;
  // What has left the queue for the device, read every frame: the clock
  // watches for the device to move again.
  using Source = platform::PlaybackClock::Source;
  const int32_t device =
      state.audio != 0 ? static_cast<int32_t>(state.queuedBytes - SDL_GetQueuedAudioSize(state.audio)) : 0;
  const Source before = state.clock.source();
  const int32_t position = state.clock.position(device, static_cast<int64_t>(SDL_GetPerformanceCounter()));
  const Source now = state.clock.source();
  const int deviceByte = static_cast<int>(state.clock.lastDevicePosition() + state.startBytes);
  const bool stopped = now == Source::Paused || now == Source::Gone;
  if (now == Source::Paused && before != Source::Paused)
    std::fprintf(stderr, "demo: the audio device has not moved since byte %d; the picture waits for it\n", deviceByte);
  else if (now == Source::Gone && before != Source::Gone)
    std::fprintf(stderr,
                 "demo: the audio device has not moved for %d s since byte %d; taken as gone, playing on the "
                 "system clock\n",
                 static_cast<int>(platform::PlaybackClock::kGoneMilliseconds / 1000), deviceByte);
  else if ((before == Source::Paused || before == Source::Gone) && !stopped)
    std::fprintf(stderr, "demo: the audio device plays again at byte %d; %s\n", deviceByte,
                 now == Source::CatchingUp ? "the picture holds until it catches up" : "the picture follows it");
  // The clock clamps at INT32_MAX; so does the offset of the start byte.
  state.lastPosition = static_cast<int32_t>(std::min<int64_t>(int64_t{position} + state.startBytes, INT32_MAX));
  if (state.hooks.positionRead) state.hooks.positionRead(device + state.startBytes, state.lastPosition);
  return state.lastPosition;
}

[[noreturn]] void exitProcess(int code) {
  // The frame loop ends the run either after an Escape test said yes or at
  // the end of the timeline.
  if (state.hooks.beforeExit)
    state.hooks.beforeExit(state.windowClosed     ? sdl_layer::Ending::WindowClosed
                           : state.escapeReported ? sdl_layer::Ending::Escape
                                                  : sdl_layer::Ending::Timeline);
  // Restore the desktop's display mode, but leave the audio device to the end
  // of the process: closing it waits for the sound server, and a server that
  // stopped answering would keep the program from ever ending.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform
