// dev_mode.cpp: the Linux player's developer mode (see dev_mode.h).
//
// The frame loop is the show's (pump, clock, scene, passes, swap, Escape) with
// the developer's keys handled after the pump. Jumping in the timeline breaks
// the chain of scenes that leaves each program its animated uniforms, so when
// the scene drawn is neither the last one drawn nor the one after it, the
// programs are given the values playing up to it would leave
// (app::drawFrameAfter). In developer mode the end of the timeline does not end
// the program: playback holds just before the end beat until a key moves it.
//
// Live authoring: once per frame the watched sources' modification times are
// polled (app/live.h); a change reloads what the file feeds: keys and text at
// once, the shaders as R rebuilds them, the score in the background while
// the old song plays on (from a copy, as the new one renders into the song
// buffer). Every reload is app/live.h's; this loop decides when and reports.
// Polling costs one stat per file per frame (about 60, some tens of
// microseconds), follows editors that save by renaming a new file over the
// old, and needs no second thread or kernel watch descriptors; the delay it
// adds is at most one frame.
#include <SDL.h>
#include <SDL_opengl.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/song.h"
#include "app/live.h"
#include "app/session.h"
#include "platform/sdl/dev_mode.h"
#include "platform/sdl/sdl_layer.h"
#include "player/player.h"
#include "player/platform.h"
#include "player/timeline.h"
#include "synth/clock.h"
#include "synth/song_time.h"
#include "synth/synth.h"
#include "synth/song_render.h"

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

// --- live authoring ---------------------------------------------------------------

double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

std::string clockText() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// SIGUSR1 asks for the next frame drawn to be written to the frame file.
std::atomic<bool> frameWanted{false};
void onFrameSignal(int) { frameWanted.store(true); }

// Writes the picture just drawn into the back buffer (the picture size, before
// any scaling) as a binary PPM, through a temporary file renamed into place.
bool writeFrame(const std::string& path) {
  const int w = platform::screenWidth(), h = platform::screenHeight();
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"))(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const std::string temporary = path + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int y = h - 1; y >= 0; --y) std::fwrite(rgb.data() + static_cast<size_t>(y) * w * 3, 1, size_t(w) * 3, f);
  const bool ok = std::fclose(f) == 0;
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// --- the loop -------------------------------------------------------------------

struct Loop {
  app::live::Sources sources;
  std::string frameFile;           // --frame-file
  std::unique_ptr<app::live::Watcher> watcher;
  int lastScene = -2;              // scene drawn last; -2 forces a uniform restore
  Clock::time_point statusAt;      // when the status line was last printed
  Clock::time_point titleAt;       // when the window title was last set
  Clock::time_point frameAt;       // when the previous frame was swapped
  double frameMsSum = 0;           // frame times since the last status line
  int frames = 0;
  bool statusNow = true;           // print at the next frame (after an action)

  // The last reload, for the title; and a reload waiting for its first frame
  // on screen, to tell how long after the save it showed.
  std::string lastReload = "none yet";
  std::string shownKind;           // "" when none waits
  double savedAt = 0;              // newest modification time of the files reloaded
  std::string shownMessage;
  // The song reload: the old song plays from this copy while the new one
  // renders into the song buffer; a change during it starts another after.
  bool scoreAgain = false;
  Clock::time_point scoreStartedAt;

  float beatNow() const { return synth::beatsFromClock(synth::songClock()); }

  void seek(double beat, const char* why) {
    beat = std::fmin(std::fmax(beat, 0.0), double(lastBeat()));
    playFrom(songtime::startByte(beat, app::kSongBytes));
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
        std::printf("dev: rebuilding the programs from %s\n", sources.shaders.c_str());
        std::fflush(stdout);
        rebuildShaders(0.0);
        statusNow = true;
        break;
    }
  }

  void noteReload(const char* kind, bool ok, double ms) {
    char text[96];
    if (ms < 10000)
      std::snprintf(text, sizeof text, "%s %s %s (%.0f ms)", kind, ok ? "ok" : "FAILED", clockText().c_str(), ms);
    else
      std::snprintf(text, sizeof text, "%s %s %s (%.1f s)", kind, ok ? "ok" : "FAILED", clockText().c_str(), ms / 1000);
    lastReload = text;
  }

  void rebuildShaders(double saved) {
    const auto start = Clock::now();
    const app::live::Outcome outcome = app::live::reloadShaders(sources.shaders);
    // Each failed program's log follows the message, on lines of their own.
    std::string text = "dev: " + outcome.message;
    for (size_t at = 0; (at = text.find("\nprogram ", at)) != std::string::npos; at += 6) text.insert(at + 1, "dev: ");
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    noteReload("shaders", outcome.ok, msSince(start));
    if (!outcome.ok) return;
    lastScene = -2;
    char took[64];
    std::snprintf(took, sizeof took, "%d programs in %.0f ms", player::tables().programCount, msSince(start));
    if (saved > 0) waitForScreen("shaders", saved, took);
  }

  // The reload is on screen after the next swap: say so then.
  void waitForScreen(const char* kind, double saved, const std::string& message) {
    shownKind = kind;
    savedAt = saved;
    shownMessage = message;
  }

  void reloadKeysOrText(app::live::Kind kind, double saved) {
    const bool isKeys = kind == app::live::Kind::Keys;
    const std::string& file = watcher->files(kind)[0];
    const auto start = Clock::now();
    const app::live::Outcome outcome = isKeys ? app::live::reloadKeys(file) : app::live::reloadText(file);
    if (outcome.ok && !isKeys) app::redrawTarget(app::live::textTarget());
    const double ms = msSince(start);
    noteReload(isKeys ? "keys" : "text", outcome.ok, ms);
    if (!outcome.ok) {
      std::printf("dev: %s not reloaded: %s; the last good %s stay\n", isKeys ? "keys" : "text",
                  outcome.message.c_str(), isKeys ? "keys" : "pages");
      std::fflush(stdout);
      return;
    }
    lastScene = -2;  // the scenes before this one may leave other values now
    char took[48];
    std::snprintf(took, sizeof took, " in %.1f ms", ms);
    waitForScreen(isKeys ? "keys" : "text", saved, outcome.message + took);
  }

  void startScore() {
    app::live::startSongReload(sources);
    scoreStartedAt = Clock::now();
    std::printf("dev: the score changed: building the new song in the background\n");
    std::fflush(stdout);
  }

  void finishScore() {
    const app::live::Outcome outcome = app::live::finishSongReload();
    if (!outcome.ok) {
      noteReload("song", false, msSince(scoreStartedAt));
      std::printf("dev: song not reloaded: %s; the old song plays on\n", outcome.message.c_str());
      std::fflush(stdout);
      return;
    }
    // The new song's render object plays now, from the same beat: the byte
    // the clock reads it at.
    sdl_layer::useSamples(app::live::playingSong());
    const float before = beatNow();
    playFrom(songtime::startByte(before, app::kSongBytes));
    const float after = beatNow();
    noteReload("song", true, msSince(scoreStartedAt));
    std::printf("dev: song reloaded: %s; playing on at beat %.3f (beat %.3f before the change)\n",
                outcome.message.c_str(), double(after), double(before));
    std::fflush(stdout);
    statusNow = true;
  }

  // Once per frame: what changed, and the song reload's progress.
  void watch() {
    double saved = 0;
    using app::live::Kind;
    if (watcher->changed(Kind::Keys, &saved)) reloadKeysOrText(Kind::Keys, saved);
    if (watcher->changed(Kind::Scenes)) {
      const auto start = Clock::now();
      const app::live::Outcome outcome = app::live::reloadSceneNames(watcher->files(Kind::Scenes)[0]);
      noteReload("scene names", outcome.ok, msSince(start));
      std::printf(outcome.ok ? "dev: reloaded scene names: %s\n" : "dev: scene names not reloaded: %s; the last good names stay\n",
                  outcome.message.c_str());
      std::fflush(stdout);
    }
    if (watcher->changed(Kind::Text, &saved)) reloadKeysOrText(Kind::Text, saved);
    if (watcher->changed(Kind::Shaders, &saved)) {
      std::printf("dev: a shader file changed: rebuilding the programs from %s\n", sources.shaders.c_str());
      std::fflush(stdout);
      rebuildShaders(saved);
    }
    const app::live::SongStage stage = app::live::songProgress().stage;
    if (watcher->changed(Kind::Score)) {
      if (stage == app::live::SongStage::Idle)
        startScore();
      else
        scoreAgain = true;
    }
    if (stage == app::live::SongStage::Ready || stage == app::live::SongStage::Failed) {
      finishScore();
      if (scoreAgain) {
        scoreAgain = false;
        startScore();
      }
    }
  }

  // After a swap: a reload waiting for the screen is there now.
  void shown() {
    if (shownKind.empty()) return;
    std::printf("dev: reloaded %s: %s; on screen %.0f ms after the save\n", shownKind.c_str(), shownMessage.c_str(),
                1000.0 * (wallSeconds() - savedAt));
    std::fflush(stdout);
    shownKind.clear();
  }

  void title(float t, int scene) {
    const auto now = Clock::now();
    if (now - titleAt < std::chrono::milliseconds(250)) return;
    titleAt = now;
    std::string text = "demo --dev | beat ";
    char beat[32];
    std::snprintf(beat, sizeof beat, "%.2f", double(t));
    text += beat;
    if (scene >= 0) {
      text += " | scene " + std::to_string(scene) + " " + app::sceneKind(scene);
      const std::string name = app::live::sceneName(scene);
      if (!name.empty()) text += ": " + name;
    }
    if (held()) text += " [paused]";
    text += " | last reload: " + lastReload;
    const app::live::SongProgress song = app::live::songProgress();
    if (song.stage == app::live::SongStage::Compiling) text += " | song: compiling the score";
    if (song.stage == app::live::SongStage::Rendering) {
      char share[48];
      std::snprintf(share, sizeof share, " | song: rendering %.0f%%", 100.0 * double(song.share));
      text += share;
    }
    SDL_SetWindowTitle(sdl_layer::window(), text.c_str());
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

[[noreturn]] void run(const Options& options) {
  synth::startPlayback(app::songRender().output, app::kSongBytes);

  Loop loop;
  const app::live::Sources built = app::live::builtSources();
  loop.sources.content = options.contentDir ? options.contentDir : built.content;
  loop.sources.shaders = options.shaderDir ? options.shaderDir : built.shaders;
  loop.watcher = std::make_unique<app::live::Watcher>(loop.sources);
  if (options.frameFile) {
    loop.frameFile = options.frameFile;
    signal(SIGUSR1, &onFrameSignal);
  }
  loop.statusAt = loop.frameAt = loop.titleAt = Clock::now();
  std::printf("dev: Space pause, Left/Right 4 beats, PgUp/PgDn scene, Home restart, R rebuild shaders from %s\n",
              loop.sources.shaders.c_str());
  std::printf("dev: watching %s (keys.cpp, show_record.h, font_text.cpp, the score) and %s (%zu shader files)\n",
              loop.sources.content.c_str(), loop.sources.shaders.c_str(),
              loop.watcher->files(app::live::Kind::Shaders).size());
  std::printf("dev: song sha256 %s\n", app::live::songDigest().c_str());
  std::fflush(stdout);
  for (;;) {
    platform::pumpMessages();
    Key key;
    while (takeKey(key)) loop.act(key);
    loop.watch();
    float t = loop.beatNow();
    if (t >= timeline::endBeat()) {
      loop.seek(lastBeat(), "end of the show, holding (Home restarts, Escape quits)");
      hold(true);
      t = loop.beatNow();
    }
    const uniform_history::Position at = app::drawFrameAfter(loop.lastScene, t);
    loop.lastScene = at.scene;
    if (frameWanted.exchange(false)) {
      const bool ok = writeFrame(loop.frameFile);
      std::printf(ok ? "dev: frame at beat %.3f written to %s\n" : "dev: frame at beat %.3f not written to %s\n",
                  double(t), loop.frameFile.c_str());
      std::fflush(stdout);
    }
    platform::swapBuffers();
    loop.shown();
    loop.title(t, at.scene);
    loop.status(t, at.scene, at.local);
    if (platform::escapePressed()) platform::exitProcess(0);
  }
}

}  // namespace sdl_dev
