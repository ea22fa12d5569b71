// web_main.cpp: the web edition's entry, called by the page (show.js).
//
// A page cannot block, so the start-up runs as steps the page calls one by
// one, repainting its progress bar in between, and the frame loop of
// app::playShow runs one turn per animation frame:
//   web_load, web_add_program (each translation), then web_step(0..3):
//   the display, the programs, the render targets, the precalculation step
//   (whose GPU work the page follows with web_draws_done); web_play starts
//   the song at a beat, and web_frame draws one frame.
#include <emscripten.h>

#include <cstdlib>

#include "app/app.h"
#include "app/song.h"
#include "platform/web/web_layer.h"
#include "player/passes.h"
#include "player/platform.h"
#include "player/player.h"
#include "player/programs.h"
#include "player/show.h"
#include "player/timeline.h"
#include "player/uniform_history.h"
#include "synth/clock.h"
#include "synth/song_time.h"
#include "synth/synth.h"

namespace {
float lastBeat = -1.0f;
}  // namespace

extern "C" {

// Hands the show tables to the player; returns the number of programs.
EMSCRIPTEN_KEEPALIVE int web_load() {
  app::loadShow();
  return player::tables().programCount;
}

// The end of the show, in beats.
EMSCRIPTEN_KEEPALIVE float web_end_beat() { return timeline::endBeat(); }

// One translated program; `key` is its key in hexadecimal.
EMSCRIPTEN_KEEPALIVE void web_add_program(const char* key, const char* text) {
  web_layer::addTranslation(std::strtoull(key, nullptr, 16), text);
}

// Start-up step 0 to 3; returns nullptr, or what failed.
EMSCRIPTEN_KEEPALIVE const char* web_step(int step) {
  switch (step) {
    case 0: platform::openDisplay(); break;
    case 1: programs::buildPrograms(); break;
    case 2: passes::createRenderTargets(platform::screenWidth(), platform::screenHeight()); break;
    case 3:
      web_layer::fenceDraws(true);
      show::runPrecalculation();
      web_layer::fenceDraws(false);
      break;
    default: break;
  }
  return web_layer::error();
}

EMSCRIPTEN_KEEPALIVE float web_draws_done() { return web_layer::drawsDone(); }

// Starts the song at `beat` (0: the beginning): the device from the byte
// whose clock reads it, the programs with the uniform values the scenes
// before it leave, as the Linux player's start at a beat. Returns the byte.
EMSCRIPTEN_KEEPALIVE int web_play(float beat) {
  int32_t byte = 0;
  if (beat > 0.0f) {
    byte = songtime::startByte(beat, app::kSongBytes);
    uniform_history::seekTo(beat, platform::screenWidth(), platform::screenHeight());
  }
  web_layer::setStartByte(byte);
  platform::startAudio(nullptr, app::kSongBytes);
  return byte;
}

// One turn of the frame loop: 0 drawn, 1 the show is over, 2 Escape.
EMSCRIPTEN_KEEPALIVE int web_frame() {
  platform::pumpMessages();
  const float t = synth::beatsFromClock(synth::songClock());
  if (!show::drawFrame(t)) return 1;
  lastBeat = t;
  platform::swapBuffers();
  return platform::escapePressed() ? 2 : 0;
}

// The beat the last frame drew (-1 before the first).
EMSCRIPTEN_KEEPALIVE float web_last_beat() { return lastBeat; }

EMSCRIPTEN_KEEPALIVE void web_escape() { web_layer::pressEscape(); }

}  // extern "C"
