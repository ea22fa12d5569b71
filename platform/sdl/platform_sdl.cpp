// platform_sdl.cpp: the Linux player's platform layer (SDL2).
//
// Plays the same show as the Windows exe, except that it opens its window
// first and shows a progress bar there while the song renders (on every
// hardware thread; DEMO_THREADS=N sets the count) and the graphics are
// prepared. By default fullscreen with a
// 1280x720 display-mode request, an OpenGL 4.1 compatibility context, the
// picture size taken from the drawable, Escape tested once per frame after the
// swap, and the song played once through SDL audio with the clock taken from
// the bytes the device has consumed.
//
// Options (the exe takes none):
//   --windowed    a 1280x720 window instead of fullscreen
//   --size WxH    the window size, or the display mode requested fullscreen
//   --mute        no audio device; the clock runs from the system timer
//   --start BEAT  begin playing at the given beat of the timeline
//   --stats       report start-up phase times, frames drawn and how the run
//                 ended on stderr
//   --trace       one line per frame on stderr: seconds since launch, the
//                 beat drawn, the device's position and the clock's source
//   --scale F     render the chain at F (0 < F <= 1) times the window's size
//                 and scale the picture up to the window on each swap
//   --dev         the developer mode (platform/sdl/sdl_dev.h): pause, seek,
//                 scene jumps and shader rebuild from the keyboard, a status
//                 line once a second
//   --shaders DIR with --dev: the shaders folder R rebuilds from (default:
//                 the source tree this player was built from)
//
// Unlike the exe this layer checks what it is given: no video, or a context
// without 4.1 and the compatibility profile, ends the program with a one-line
// message and exit code 1; no audio device falls back to a monotonic clock
// with a one-line notice, and so does a device that stops reporting progress,
// until it moves again (platform/playback_clock.h). Closing the window ends
// the program with code 0.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/app.h"
#include "app/startup.h"
#include "platform/playback_clock.h"
#include "platform/sdl/sdl_dev.h"
#include "player/gl.h"
#include "player/platform.h"
#include "player/show.h"
#include "player/timeline.h"
#include "player/uniform_history.h"
#include "synth/clock.h"
#include "synth/synth.h"

namespace {


enum class Ending { Timeline, Escape, WindowClosed };

struct SdlState {
  int requestWidth = 1280;        // window size, or the fullscreen mode requested
  int requestHeight = 720;
  bool windowed = false;          // --windowed
  bool mute = false;              // --mute
  float startBeat = 0.0f;         // --start
  bool stats = false;             // --stats
  bool trace = false;             // --trace
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int width = 0;                  // drawable size, read once the context is current
  int height = 0;
  bool escapeSeen = false;        // an Escape key-down event since the last test
  SDL_AudioDeviceID audio = 0;    // 0: no device, the fallback clock runs
  uint32_t queuedBytes = 0;       // bytes handed to the device queue
  int32_t startBytes = 0;         // song bytes skipped by --start
  platform::PlaybackClock clock;  // the device position, carried over stalls
  int32_t lastPosition = 0;       // the position the frame loop last read
  // --stats: seconds since main() at each start-up phase, and the frames swapped.
  std::chrono::steady_clock::time_point launched;
  double songRendered = 0, windowOpen = 0, graphicsReady = 0, playbackStarted = 0, firstFrame = 0;
  long frames = 0;
  bool escapeReported = false;    // the last Escape test said yes
  bool windowClosed = false;      // the window was closed
  // --scale: the chain renders at width x height, the window is larger.
  float scale = 1.0f;
  int windowWidth = 0;            // drawable size of the window
  int windowHeight = 0;
  GLuint scaleTexture = 0;        // holds the small picture while it is scaled up
  GLuint scaleFramebuffer = 0;
  // --dev
  bool dev = false;
  const char* shaderDir = nullptr;
  sdl_dev::Key keys[32];          // keys pressed and not yet taken, oldest first
  int keyCount = 0;
  const int16_t* samples = nullptr;  // the song, kept for playing from another byte
  uint32_t songBytes = 0;
  bool held = false;              // playback held (paused)
  int32_t heldPosition = 0;       // the position reported while held
};
SdlState state;

[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "demo: %s%s%s\n", what, detail && *detail ? ": " : "", detail ? detail : "");
  SDL_Quit();
  std::exit(1);
}

// Parses "WxH" with both parts positive; false on anything else.
bool parseSize(const char* text, int& width, int& height) {
  char* end = nullptr;
  long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0' || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

double secondsSinceLaunch() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - state.launched).count();
}

void startClock(uint32_t songBytes) {
  state.clock.start(static_cast<int64_t>(SDL_GetPerformanceCounter()),
                    static_cast<int64_t>(SDL_GetPerformanceFrequency()),
                    static_cast<int32_t>(songBytes) - state.startBytes, state.audio != 0);
  state.playbackStarted = secondsSinceLaunch();
}

void usage() {
  std::fprintf(stderr,
               "usage: demo [--windowed] [--size WxH] [--mute] [--start BEAT] [--stats] [--trace] [--scale F]\n"
               "            [--dev [--shaders DIR]]\n");
}

// Reads a beat in [0, 560).
bool parseBeat(const char* text, float& beat) {
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  if (end == text || *end != '\0' || !(value >= 0.0f && value < timeline::kEndBeat)) return false;
  beat = value;
  return true;
}

const char* clockSource() {
  switch (state.clock.source()) {
    case platform::PlaybackClock::Source::Device: return "device";
    case platform::PlaybackClock::Source::Waiting: return "waiting for the device";
    case platform::PlaybackClock::Source::Stalled: return "system clock after a stall";
    case platform::PlaybackClock::Source::NoDevice: break;
  }
  return "system clock";
}

void reportStats(Ending ending) {
  if (!state.stats) return;
  const char* how = ending == Ending::Escape ? "escape" : ending == Ending::WindowClosed ? "window closed" : "timeline end";
  const double beat = songtime::beatAtByte(state.lastPosition);
  std::fprintf(stderr,
               "demo: stats: window open %.3f s, song rendered %.3f s (%d threads), graphics ready %.3f s, "
               "playback started %.3f s, first frame %.3f s\n"
               "demo: stats: ended by %s at %.3f s after %ld frames; last position %d bytes (beat %.3f), "
               "device stalls %d, clock: %s\n",
               state.windowOpen, state.songRendered, synth::songThreads(), state.graphicsReady,
               state.playbackStarted, state.firstFrame, how,
               secondsSinceLaunch(), state.frames, static_cast<int>(state.lastPosition), beat,
               state.clock.stalls(), clockSource());
}

[[noreturn]] void endOnClose() {
  state.windowClosed = true;
  platform::exitProcess(0);
}

template <typename T>
T glEntry(const char* name) {
  return reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// --scale: the window pass drew the picture into the lower-left width x
// height of the back buffer. It is copied aside and stretched over the whole
// window with bilinear filtering.
void scaleUp() {
  const auto bindFramebuffer = glEntry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  const auto blitFramebuffer = glEntry<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
  if (state.scaleFramebuffer == 0) {
    glGenTextures(1, &state.scaleTexture);
    glBindTexture(GL_TEXTURE_2D, state.scaleTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, state.width, state.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEntry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &state.scaleFramebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, state.scaleFramebuffer);
    glEntry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D")(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                     GL_TEXTURE_2D, state.scaleTexture, 0);
  }
  bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  bindFramebuffer(GL_DRAW_FRAMEBUFFER, state.scaleFramebuffer);
  blitFramebuffer(0, 0, state.width, state.height, 0, 0, state.width, state.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  bindFramebuffer(GL_READ_FRAMEBUFFER, state.scaleFramebuffer);
  bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  blitFramebuffer(0, 0, state.width, state.height, 0, 0, state.windowWidth, state.windowHeight, GL_COLOR_BUFFER_BIT,
                  GL_LINEAR);
  bindFramebuffer(GL_FRAMEBUFFER, 0);
}

// --dev: the keys the developer mode acts on. Held keys repeat for seeking
// only; a held Space or R acts once.
void collectDevKey(const SDL_KeyboardEvent& key) {
  sdl_dev::Key k;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_SPACE: k = sdl_dev::Key::Pause; break;
    case SDL_SCANCODE_LEFT: k = sdl_dev::Key::Back; break;
    case SDL_SCANCODE_RIGHT: k = sdl_dev::Key::Forward; break;
    case SDL_SCANCODE_PAGEUP: k = sdl_dev::Key::PreviousScene; break;
    case SDL_SCANCODE_PAGEDOWN: k = sdl_dev::Key::NextScene; break;
    case SDL_SCANCODE_HOME: k = sdl_dev::Key::Restart; break;
    case SDL_SCANCODE_R: k = sdl_dev::Key::Rebuild; break;
    default: return;
  }
  if (key.repeat && (k == sdl_dev::Key::Pause || k == sdl_dev::Key::Rebuild)) return;
  if (state.keyCount < static_cast<int>(sizeof state.keys / sizeof state.keys[0])) state.keys[state.keyCount++] = k;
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
  const double started = state.playbackStarted;  // --stats reports the first start
  startClock(state.songBytes);
  state.playbackStarted = started;
}

// The loading screen: a bar across the middle of the window, `done` (0 to 1)
// of it filled, drawn with scissored clears (OpenGL 1.1, no program).
void drawProgress(float done) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(state.window, &w, &h);
  glEntry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const int barWidth = w * 3 / 5, barHeight = std::max(4, h / 90);
  const int x = (w - barWidth) / 2, y = (h - barHeight) / 2;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x - 2, y - 2, barWidth + 4, barHeight + 4);
  glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(x, y, std::max(0, static_cast<int>(static_cast<float>(barWidth) * std::clamp(done, 0.0f, 1.0f))),
            barHeight);
  glClearColor(0.85f, 0.85f, 0.85f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  SDL_GL_SwapWindow(state.window);
}

// Shares of the bar: the song (by phase of its render), then the graphics.
constexpr float kSongShare = 0.8f;
std::atomic<float> SongDone{0.0f};

void observeSong(synth::SongPhase phase, float fraction, void*) {
  SongDone.store(synth::songRenderShare(phase, fraction));
}

// The graphics phases' share of their part of the bar, at each phase's end.
void observeGraphics(void*, app::Phase phase, float progress, uint32_t) {
  if (progress < 1.0f) return;
  const float done = phase == app::Phase::Programs  ? 0.6f
                     : phase == app::Phase::Targets ? 0.7f
                     : phase == app::Phase::Precalculation ? 1.0f
                                                            : 0.0f;
  drawProgress(kSongShare + (1.0f - kSongShare) * done);
}

}  // namespace

namespace sdl_dev {

void startShow() {
  platform::openDisplay();
  // The song renders on its own threads; this one keeps the window drawn and
  // answering (a close request ends the program) until it is done.
  std::atomic<bool> rendered{false};
  synth::setSongObserver(&observeSong, nullptr);
  std::thread song([&rendered] {
    synth::fillRandomTable();
    synth::renderSong();
    rendered.store(true);
  });
  while (!rendered.load()) {
    platform::pumpMessages();
    drawProgress(kSongShare * SongDone.load());
    SDL_Delay(30);
  }
  song.join();
  synth::setSongObserver(nullptr, nullptr);
  state.songRendered = secondsSinceLaunch();
  drawProgress(kSongShare);
  app::startUp({.first = app::Phase::Wait, .observer = &observeGraphics});
  state.graphicsReady = secondsSinceLaunch();
}

bool takeKey(Key& key) {
  if (state.keyCount == 0) return false;
  key = state.keys[0];
  std::memmove(state.keys, state.keys + 1, sizeof state.keys[0] * static_cast<size_t>(--state.keyCount));
  return true;
}

void playFrom(int32_t byte) {
  if (state.held)
    state.heldPosition = byte;
  else
    queueFrom(byte);
}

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

}  // namespace sdl_dev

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
  Uint32 flags = SDL_WINDOW_OPENGL | (state.windowed ? 0 : SDL_WINDOW_FULLSCREEN);
  int width = state.requestWidth, height = state.requestHeight;
  if (!state.windowed) {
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
  if (state.scale < 1.0f) {
    // The core sizes every target and the window pass from these.
    state.width = std::max(1, static_cast<int>(std::lround(state.windowWidth * state.scale)));
    state.height = std::max(1, static_cast<int>(std::lround(state.windowHeight * state.scale)));
  }
  state.windowOpen = secondsSinceLaunch();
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
        if (state.dev) collectDevKey(event.key);
        break;
      default:
        break;
    }
  }
}

void swapBuffers() {
  if (state.width != state.windowWidth || state.height != state.windowHeight) scaleUp();
  SDL_GL_SwapWindow(state.window);
  if (state.frames++ == 0) state.firstFrame = secondsSinceLaunch();
}

// Down now, or a key-down event seen since the previous test. Pumping here
// refreshes the key state without taking events off the queue; the next
// pumpMessages still sees them.
bool escapePressed() {
  SDL_PumpEvents();
  const bool pressed = state.escapeSeen || SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE];
  state.escapeSeen = false;
  state.escapeReported = pressed;
  return pressed;
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void startAudio(const int16_t* samples, uint32_t byteCount) {
  state.samples = samples;
  state.songBytes = byteCount;
  if (state.startBeat > 0.0f) {
    // --start: the device starts at the byte whose clock reads startBeat, and
    // the programs get the uniform values the scenes before it would have
    // left, so the picture is the one a run from the beginning shows.
    state.startBytes = songtime::startByte(state.startBeat, static_cast<int32_t>(byteCount));
    uniform_history::seekTo(state.startBeat, state.width, state.height);
  }
  if (state.mute) {
    startClock(byteCount);
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "demo: no audio (%s); playing silently on the system clock\n", SDL_GetError());
    startClock(byteCount);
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
    startClock(byteCount);
    return;
  }
  // The whole song (from --start on) in one go; SDL keeps its own copy.
  if (SDL_QueueAudio(state.audio, samples + state.startBytes / 2, byteCount - state.startBytes) != 0) {
    std::fprintf(stderr, "demo: the audio device refused the song (%s); playing silently on the system clock\n",
                 SDL_GetError());
    SDL_CloseAudioDevice(state.audio);
    state.audio = 0;
    startClock(byteCount);
    return;
  }
  state.queuedBytes = byteCount - state.startBytes;
  SDL_PauseAudioDevice(state.audio, 0);
  startClock(byteCount);
}

int32_t audioPositionBytes() {
  if (state.held) return state.heldPosition;
  // What has left the queue for the device, read every frame: after a stall
  // the clock watches for the device to move again.
  using Source = platform::PlaybackClock::Source;
  const int32_t device =
      state.audio != 0 ? static_cast<int32_t>(state.queuedBytes - SDL_GetQueuedAudioSize(state.audio)) : 0;
  const Source before = state.clock.source();
  const int32_t position = state.clock.position(device, static_cast<int64_t>(SDL_GetPerformanceCounter()));
  const Source now = state.clock.source();
  if (before != Source::Stalled && now == Source::Stalled)
    std::fprintf(stderr, "demo: the audio device stopped at byte %d; playing on the system clock\n",
                 static_cast<int>(state.clock.lastDevicePosition() + state.startBytes));
  else if (before == Source::Stalled && now != Source::Stalled)
    std::fprintf(stderr, "demo: the audio device plays again at byte %d; the picture waits for it\n",
                 static_cast<int>(device + state.startBytes));
  // The clock clamps at INT32_MAX; so does the offset of --start.
  state.lastPosition = static_cast<int32_t>(std::min<int64_t>(int64_t{position} + state.startBytes, INT32_MAX));
  if (state.trace)
    std::fprintf(stderr, "demo: trace: %.3f s beat %.4f device %d clock %s\n", secondsSinceLaunch(),
                 songtime::beatAtByte(state.lastPosition),
                 static_cast<int>(device + state.startBytes), clockSource());
  return state.lastPosition;
}

[[noreturn]] void exitProcess(int code) {
  // The frame loop ends the run either after an Escape test said yes or at
  // the end of the timeline.
  reportStats(state.windowClosed ? Ending::WindowClosed : state.escapeReported ? Ending::Escape : Ending::Timeline);
  // Restore the desktop's display mode, but leave the audio device to the end
  // of the process: closing it waits for the sound server, and a server that
  // stopped answering would keep the program from ever ending.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace platform

int main(int argc, char** argv) {
  state.launched = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--windowed") == 0) {
      state.windowed = true;
    } else if (std::strcmp(arg, "--mute") == 0) {
      state.mute = true;
    } else if (std::strcmp(arg, "--stats") == 0) {
      state.stats = true;
    } else if (std::strcmp(arg, "--trace") == 0) {
      state.trace = true;
    } else if (std::strcmp(arg, "--dev") == 0) {
      state.dev = true;
    } else if (std::strcmp(arg, "--shaders") == 0 && i + 1 < argc) {
      state.shaderDir = argv[++i];
    } else if (std::strcmp(arg, "--scale") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const char* text = argv[++i];
      state.scale = std::strtof(text, &end);
      if (end == text || *end != '\0' || !(state.scale > 0.0f && state.scale <= 1.0f)) {
        std::fprintf(stderr, "demo: --scale wants a number above 0 and at most 1, got \"%s\"\n", text);
        return 2;
      }
    } else if (std::strcmp(arg, "--start") == 0 && i + 1 < argc) {
      if (!parseBeat(argv[++i], state.startBeat)) {
        std::fprintf(stderr, "demo: --start wants a beat from 0 to below 560, got \"%s\"\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(arg, "--size") == 0 && i + 1 < argc) {
      if (!parseSize(argv[++i], state.requestWidth, state.requestHeight)) {
        std::fprintf(stderr, "demo: --size wants WxH with positive numbers, got \"%s\"\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "demo: unknown option \"%s\"\n", arg);
      usage();
      return 2;
    }
  }
  if (state.shaderDir && !state.dev) {
    std::fprintf(stderr, "demo: --shaders needs --dev\n");
    return 2;
  }
  app::loadContent();
  if (state.dev) sdl_dev::run(state.shaderDir ? state.shaderDir : sdl_dev::defaultShaderDir());
  sdl_dev::startShow();
  app::playShow();
}
