// linux_player.cpp: the Linux player: its options, its start-up with a
// progress bar, its statistics and trace, and the scaled picture.
//
// Plays the same show as the Windows exe, except that it opens its window
// first and shows a progress bar there while the song renders (on every
// hardware thread; DEMO_THREADS=N sets the count) and the graphics are
// prepared. Escape is tested once per frame after the swap.
//
// Options (the exe takes none): see player_options.h.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/song.h"
#include "app/session.h"
#include "app/startup.h"
#include "platform/sdl/dev_mode.h"
#include "platform/sdl/player_options.h"
#include "platform/sdl/sdl_layer.h"
#include "player/platform.h"
#include "player/timeline.h"
#include "synth/song_time.h"
#include "synth/synth.h"
#include "synth/song_render.h"

namespace {

struct Player {
  sdl_layer::Settings settings;
  float startBeat = 0.0f;  // --start
  bool stats = false;      // --stats
  bool trace = false;      // --trace
  float scale = 1.0f;      // --scale
  bool dev = false;        // --dev
  sdl_dev::Options devOptions;
  // --stats: seconds since main() at each start-up phase, and the frames shown.
  std::chrono::steady_clock::time_point launched;
  double windowOpen = 0, songRendered = 0, graphicsReady = 0, playbackStarted = 0, firstFrame = 0;
  long frames = 0;
  // --scale: holds the small picture while it is scaled up to the window.
  GLuint scaleTexture = 0;
  GLuint scaleFramebuffer = 0;
};
Player state;

double secondsSinceLaunch() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - state.launched).count();
}

// --- statistics and trace ------------------------------------------------------

void reportStats(sdl_layer::Ending ending) {
  if (!state.stats) return;
  const char* how = ending == sdl_layer::Ending::Escape         ? "escape"
                    : ending == sdl_layer::Ending::WindowClosed ? "window closed"
                                                                : "timeline end";
  const int32_t last = sdl_layer::lastPosition();
  std::fprintf(stderr,
               "demo: stats: window open %.3f s, song rendered %.3f s (%d threads), graphics ready %.3f s, "
               "playback started %.3f s, first frame %.3f s\n"
               "demo: stats: ended by %s at %.3f s after %ld frames; last position %d bytes (beat %.3f), "
               "device pauses %d, clock: %s\n",
               state.windowOpen, state.songRendered, app::songRender().threads(), state.graphicsReady,
               state.playbackStarted, state.firstFrame, how, secondsSinceLaunch(), state.frames,
               static_cast<int>(last), songtime::beatAtByte(last), sdl_layer::pauses(), sdl_layer::clockSource());
}

void tracePosition(int32_t device, int32_t position) {
  std::fprintf(stderr, "demo: trace: %.3f s beat %.4f device %d clock %s\n", secondsSinceLaunch(),
               songtime::beatAtByte(position), static_cast<int>(device), sdl_layer::clockSource());
}

void frameShown() {
  if (state.frames++ == 0) state.firstFrame = secondsSinceLaunch();
}

void playbackStarted() { state.playbackStarted = secondsSinceLaunch(); }

// --- the scaled picture ----------------------------------------------------------

template <typename T>
T glEntry(const char* name) {
  return reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// The window pass drew the picture into the lower-left width x height of the
// back buffer. It is copied aside and stretched over the whole window with
// bilinear filtering.
void scaleUp() {
  const int width = platform::screenWidth(), height = platform::screenHeight();
  if (width == sdl_layer::windowWidth() && height == sdl_layer::windowHeight()) return;
  const auto bindFramebuffer = glEntry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  const auto blitFramebuffer = glEntry<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
  if (state.scaleFramebuffer == 0) {
    glGenTextures(1, &state.scaleTexture);
    glBindTexture(GL_TEXTURE_2D, state.scaleTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEntry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &state.scaleFramebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, state.scaleFramebuffer);
    glEntry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D")(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                     GL_TEXTURE_2D, state.scaleTexture, 0);
  }
  bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  bindFramebuffer(GL_DRAW_FRAMEBUFFER, state.scaleFramebuffer);
  blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  bindFramebuffer(GL_READ_FRAMEBUFFER, state.scaleFramebuffer);
  bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  blitFramebuffer(0, 0, width, height, 0, 0, sdl_layer::windowWidth(), sdl_layer::windowHeight(),
                  GL_COLOR_BUFFER_BIT, GL_LINEAR);
  bindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The core sizes every target and the window pass from the picture size.
void scalePicture() {
  if (state.scale >= 1.0f) return;
  sdl_layer::setPictureSize(std::max(1, static_cast<int>(std::lround(sdl_layer::windowWidth() * state.scale))),
                            std::max(1, static_cast<int>(std::lround(sdl_layer::windowHeight() * state.scale))));
}

// --- the start-up's progress bar ----------------------------------------------------

// A bar across the middle of the window, `done` (0 to 1) of it filled, drawn
// with scissored clears (OpenGL 1.1, no program).
void drawProgress(float done) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_layer::window(), &w, &h);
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
  SDL_GL_SwapWindow(sdl_layer::window());
}

// Shares of the bar: the song, then the graphics phases.
constexpr float kSongShare = 0.8f;

void observeStartup(void*, app::Phase phase, float progress, uint32_t) {
  if (phase == app::Phase::Song && progress < 1.0f) {
    // The song renders on worker threads: keep the window answering.
    platform::pumpMessages();
    drawProgress(kSongShare * progress);
    return;
  }
  if (progress < 1.0f) return;
  switch (phase) {
    case app::Phase::Display:
      state.windowOpen = secondsSinceLaunch();
      scalePicture();
      drawProgress(0.0f);
      break;
    case app::Phase::Song:
      state.songRendered = secondsSinceLaunch();
      drawProgress(kSongShare);
      break;
    case app::Phase::Programs: drawProgress(kSongShare + (1.0f - kSongShare) * 0.6f); break;
    case app::Phase::Targets: drawProgress(kSongShare + (1.0f - kSongShare) * 0.7f); break;
    case app::Phase::Precalculation:
      drawProgress(1.0f);
      state.graphicsReady = secondsSinceLaunch();
      break;
    default: break;
  }
}

// Start-up up to playback: opens the window at once and shows a progress bar
// in it while the song renders (on worker threads) and the graphics are
// prepared, the window answering close requests meanwhile; then, for a later
// start (--start), the uniforms a run up to that beat would leave and the
// byte playback starts from.
void startShow() {
  app::startUp({.displayFirst = true, .observer = &observeStartup});
  if (state.startBeat > 0.0f) {
    // The device starts at the byte whose clock reads startBeat, and the
    // programs get the uniform values the scenes before it would have left,
    // so the picture is the one a run from the beginning shows.
    sdl_layer::setStartByte(songtime::startByte(state.startBeat, app::kSongBytes));
    app::seekTo(state.startBeat);
  }
}

}  // namespace

int main(int argc, char** argv) {
  state.launched = std::chrono::steady_clock::now();
  app::loadContent();  // the tables give the end beat --start is checked against
  linux_player::Options options;
  std::string error;
  if (!linux_player::parseOptions(argc, argv, timeline::endBeat(), options, error)) {
    std::fprintf(stderr, "demo: %s (demo --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(linux_player::usage(), stderr);
    return 0;
  }
  state.settings.width = options.width;
  state.settings.height = options.height;
  state.settings.windowed = options.windowed;
  state.settings.mute = options.mute;
  state.startBeat = options.startBeat;
  state.stats = options.stats;
  state.trace = options.trace;
  state.scale = options.scale;
  state.dev = options.dev;
  state.devOptions = {options.shaderDir, options.contentDir, options.frameFile};
  sdl_layer::configure(state.settings);
  sdl_layer::Hooks hooks;
  hooks.keyDown = state.dev ? &sdl_dev::keyDown : nullptr;
  hooks.beforeSwap = state.scale < 1.0f ? &scaleUp : nullptr;
  hooks.afterSwap = &frameShown;
  hooks.playbackStarted = &playbackStarted;
  hooks.positionRead = state.trace ? &tracePosition : nullptr;
  hooks.beforeExit = &reportStats;
  sdl_layer::setHooks(hooks);

  app::loadContent();
  startShow();
  if (state.dev) sdl_dev::run(state.devOptions);
  app::playShow();
}
