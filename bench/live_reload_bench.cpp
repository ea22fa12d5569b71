// live_reload_bench.cpp: how long the developer mode's live reloads take, on
// the headless GL context (Mesa's software renderer) and the song threads:
//   KeysReload     read content/keys.cpp, pack the authored keys, check the
//                  shapes, install the tables
//   TextReload     read content/font_text.cpp, pack the pages, install the
//                  grid and draw the text pages' texture again
//   ShaderRebuild  read and compact every shader file, build the 16 programs
//                  and draw the precalculated textures again (the R key)
//   ScoreReload    compile the score library, load it, render the new song
//                  (one iteration; counters give the compile and the render)
// The sources are the tree this program was built from; every reload puts
// the same content back, so the show's tables and song stay the same.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/live.h"
#include "app/session.h"
#include "app/startup.h"
#include "player/player.h"
#include "player/shader_compact.h"
#include "player/shader_files.h"

namespace {

const app::live::Sources& sources() {
  static const app::live::Sources s = app::live::builtSources();
  return s;
}

// The show's content loaded and the graphics prepared once, song left out.
void prepare() {
  static const bool ready = [] {
    app::loadContent();
    app::startUp({.first = app::Phase::Display, .last = app::Phase::Precalculation, .wait = false});
    glFinish();
    return true;
  }();
  (void)ready;
}

void KeysReload(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    const app::live::Outcome outcome = app::live::reloadKeys(sources().content + "/keys.cpp");
    if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
  }
}
BENCHMARK(KeysReload)->Unit(benchmark::kMillisecond);

void TextReload(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    const app::live::Outcome outcome = app::live::reloadText(sources().content + "/font_text.cpp");
    if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
    app::redrawTarget(app::live::kTextTarget);
    glFinish();
  }
}
BENCHMARK(TextReload)->Unit(benchmark::kMillisecond);

void ShaderRebuild(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    std::vector<std::string> texts(kStringCount);
    const char* table[kStringCount];
    for (int i = 0; i < kStringCount; ++i) {
      table[i] = player::tables().strings[i];
      const shader_compact::EmbeddedFile* file = shader_compact::fileForString(i);
      if (!file) continue;
      std::string error;
      if (!shader_compact::storedText(sources().shaders, file->path, texts[i], error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      table[i] = texts[i].c_str();
    }
    if (!app::rebuildPrograms(table).empty()) state.SkipWithError("a program does not build");
    glFinish();
  }
}
BENCHMARK(ShaderRebuild)->Unit(benchmark::kMillisecond);

void ScoreReload(benchmark::State& state) {
  prepare();
  double compile = 0, total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app::live::startSongReload(sources());
    auto rendering = start;
    bool seenRender = false;
    for (;;) {
      const app::live::SongStage stage = app::live::songProgress().stage;
      if (!seenRender && stage != app::live::SongStage::Compiling) {
        rendering = std::chrono::steady_clock::now();
        seenRender = true;
      }
      if (stage == app::live::SongStage::Ready || stage == app::live::SongStage::Failed) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const app::live::Outcome outcome = app::live::finishSongReload();
    if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
    const auto end = std::chrono::steady_clock::now();
    compile += std::chrono::duration<double>(rendering - start).count();
    total += std::chrono::duration<double>(end - start).count();
    std::printf("score reload: %s\n", outcome.message.c_str());
  }
  state.counters["compile_s"] = compile / double(state.iterations());
  state.counters["render_s"] = (total - compile) / double(state.iterations());
}
BENCHMARK(ScoreReload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
