// dev_mode.cpp: the Linux player's developer mode (see linux_player.h).
//
// The frame loop is the show's (pump, clock, scene, passes, swap, Escape) with
// the developer's keys handled after the pump. Jumping in the timeline breaks
// the chain of scenes that leaves each program its animated uniforms, so when
// the scene drawn is neither the last one drawn nor the one after it, the
// programs are given the values playing up to it would leave
// (app::drawFrameAfter). In developer mode the end of the timeline does not end
// the program: playback holds just before the end beat until a key moves it.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/session.h"
#include "platform/sdl/linux_player.h"
#include "platform/sdl/sdl_layer.h"
#include "player/player.h"
#include "player/platform.h"
#include "player/shader_compact.h"
#include "player/shader_files.h"
#include "player/timeline.h"
#include "synth/clock.h"
#include "synth/song_time.h"
#include "synth/synth.h"

namespace sdl_dev {
namespace {

using sdl_layer::held;
using sdl_layer::hold;
using sdl_layer::playFrom;

// The keys the developer mode acts on.
enum class Key { Pause, Back, Forward, PreviousScene, NextScene, Restart, Rebuild };

// Keys pressed and not yet acted on, oldest first.
struct KeyQueue {
  Key keys[32];
  int count = 0;
};
KeyQueue pressed;

bool takeKey(Key& key) {
  if (pressed.count == 0) return false;
  key = pressed.keys[0];
  std::memmove(pressed.keys, pressed.keys + 1, sizeof pressed.keys[0] * static_cast<size_t>(--pressed.count));
  return true;
}

constexpr float kSeekBeats = 4.0f;         // Left / Right
// Where playback holds at the end of the timeline: the last 64th of a beat.
float lastBeat() { return timeline::endBeat() - 1.0f / 64.0f; }

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void say(const char* format, double beat) {
  std::printf(format, beat);
  std::fflush(stdout);
}

// --- shader rebuild -----------------------------------------------------------

// Builds the programs from the files under `dir`, compacted as the build
// compacts them, and draws the precalculated textures again. All or nothing:
// when any file is missing or any program fails to compile or link, every
// new program is deleted, the logs are printed and the running programs stay.
bool rebuildPrograms(const std::string& dir) {
  const auto start = Clock::now();
  const int stringCount = player::tables().stringCount;
  std::vector<std::string> texts(static_cast<size_t>(stringCount));
  std::vector<const char*> table(static_cast<size_t>(stringCount));
  for (int i = 0; i < stringCount; ++i) {
    table[i] = player::tables().strings[i];
    const shader_compact::EmbeddedFile* file = app::shaderFileForString(i);
    if (!file) continue;
    std::string error;
    if (!shader_compact::storedText(dir, file->path, texts[i], error)) {
      std::printf("dev: %s/%s: %s; the programs stay as they were\n", dir.c_str(), file->path, error.c_str());
      std::fflush(stdout);
      return false;
    }
    table[i] = texts[i].c_str();
  }
  const std::vector<programs::BuildFailure> failures = app::rebuildPrograms(table.data());
  for (const programs::BuildFailure& f : failures)
    std::printf("dev: program %d does not build:\n%s\n", f.program, f.log.c_str());
  if (!failures.empty()) {
    std::printf("dev: shader rebuild failed; the previous programs stay\n");
    std::fflush(stdout);
    return false;
  }
  std::printf("dev: rebuilt %d programs from %s in %.0f ms\n", player::tables().programCount, dir.c_str(), msSince(start));
  std::fflush(stdout);
  return true;
}

// --- the loop -------------------------------------------------------------------

struct Loop {
  std::string shaderDir;
  int lastScene = -2;              // scene drawn last; -2 forces a uniform restore
  Clock::time_point statusAt;      // when the status line was last printed
  Clock::time_point frameAt;       // when the previous frame was swapped
  double frameMsSum = 0;           // frame times since the last status line
  int frames = 0;
  bool statusNow = true;           // print at the next frame (after an action)

  float beatNow() const { return synth::beatsFromClock(synth::songClock()); }

  void seek(double beat, const char* why) {
    beat = std::fmin(std::fmax(beat, 0.0), double(lastBeat()));
    playFrom(songtime::startByte(beat, synth::kSongBytes));
    std::printf("dev: %s: beat %.3f\n", why, double(beatNow()));
    std::fflush(stdout);
    statusNow = true;
  }

  void act(Key key) {
    const float t = beatNow();
    int scene = 0;
    float local = 0.0f;
    if (!timeline::selectScene(t, scene, local)) scene = timeline::sceneCount() - 1;
    switch (key) {
      case Key::Pause:
        hold(!held());
        say(held() ? "dev: paused at beat %.3f\n" : "dev: playing from beat %.3f\n", double(beatNow()));
        statusNow = true;
        break;
      case Key::Back: seek(double(t) - kSeekBeats, "back 4 beats"); break;
      case Key::Forward: seek(double(t) + kSeekBeats, "forward 4 beats"); break;
      case Key::PreviousScene: seek(player::tables().sceneStarts[scene > 0 ? scene - 1 : 0], "previous scene"); break;
      case Key::NextScene:
        if (scene + 1 < timeline::sceneCount())
          seek(player::tables().sceneStarts[scene + 1], "next scene");
        else
          say("dev: beat %.3f is in the last scene\n", double(t));
        break;
      case Key::Restart: seek(0.0, "restart"); break;
      case Key::Rebuild:
        std::printf("dev: rebuilding the programs from %s\n", shaderDir.c_str());
        std::fflush(stdout);
        if (rebuildPrograms(shaderDir)) lastScene = -2;
        statusNow = true;
        break;
    }
  }

  void status(float t, int scene, float local) {
    const auto now = Clock::now();
    frameMsSum += std::chrono::duration<double, std::milli>(now - frameAt).count();
    ++frames;
    frameAt = now;
    if (!statusNow && now - statusAt < std::chrono::seconds(1)) return;
    std::printf("dev: beat %.3f  scene %d (%s) local %.3f  frame %.1f ms%s\n", double(t), scene, app::sceneKind(scene),
                double(local), frameMsSum / frames, held() ? "  [paused]" : "");
    std::fflush(stdout);
    statusAt = now;
    frameMsSum = 0;
    frames = 0;
    statusNow = false;
  }
};

}  // namespace

// Held keys repeat for seeking only; a held Space or R acts once.
void keyDown(const SDL_KeyboardEvent& key) {
  Key k;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_SPACE: k = Key::Pause; break;
    case SDL_SCANCODE_LEFT: k = Key::Back; break;
    case SDL_SCANCODE_RIGHT: k = Key::Forward; break;
    case SDL_SCANCODE_PAGEUP: k = Key::PreviousScene; break;
    case SDL_SCANCODE_PAGEDOWN: k = Key::NextScene; break;
    case SDL_SCANCODE_HOME: k = Key::Restart; break;
    case SDL_SCANCODE_R: k = Key::Rebuild; break;
    default: return;
  }
  if (key.repeat && (k == Key::Pause || k == Key::Rebuild)) return;
  if (pressed.count < static_cast<int>(sizeof pressed.keys / sizeof pressed.keys[0])) pressed.keys[pressed.count++] = k;
}

const char* defaultShaderDir() {
  // This file is platform/sdl/dev_mode.cpp of the source tree; the build
  // passes its full path.
  static std::string dir = [] {
    std::string path = __FILE__;
    for (int up = 0; up < 3; ++up) {
      const size_t slash = path.rfind('/');
      path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }
    return path + "/shaders";
  }();
  return dir.c_str();
}

[[noreturn]] void run(const char* shaderDir) {
  linux_player::startShow();
  synth::startPlayback();

  Loop loop;
  loop.shaderDir = shaderDir;
  loop.statusAt = loop.frameAt = Clock::now();
  std::printf("dev: Space pause, Left/Right 4 beats, PgUp/PgDn scene, Home restart, R rebuild shaders from %s\n",
              shaderDir);
  std::fflush(stdout);
  for (;;) {
    platform::pumpMessages();
    Key key;
    while (takeKey(key)) loop.act(key);
    float t = loop.beatNow();
    if (t >= timeline::endBeat()) {
      loop.seek(lastBeat(), "end of the show, holding (Home restarts, Escape quits)");
      hold(true);
      t = loop.beatNow();
    }
    const uniform_history::Position at = app::drawFrameAfter(loop.lastScene, t);
    loop.lastScene = at.scene;
    platform::swapBuffers();
    loop.status(t, at.scene, at.local);
    if (platform::escapePressed()) platform::exitProcess(0);
  }
}

}  // namespace sdl_dev
