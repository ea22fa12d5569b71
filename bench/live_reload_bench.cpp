// live_reload_bench.cpp: how long the developer mode's live reloads take, on
// the headless GL context (Mesa's software renderer) and the song threads:
//   KeysReload     read content/keys.cpp, pack the authored keys, check the
//                  shapes, install the tables
//   TextReload     read content/font_text.cpp, pack the pages, install the
//                  grid and draw the text pages' texture again
//   ShaderRebuild  read and compact every shader file, build the 16 programs
//                  and draw the precalculated textures again: all of them
//                  (the R key), or those drawn with a program using the
//                  saved file (a scene file: none; the common header: all)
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
BENCHMARK(KeysReload)->Unit(benchmark::kMillisecond)->UseRealTime();

void TextReload(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    const app::live::Outcome outcome = app::live::reloadText(sources().content + "/font_text.cpp");
    if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
    app::redrawTarget(app::live::textTarget());
    glFinish();
  }
}
BENCHMARK(TextReload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shader files' texts as the build compacts them, and the string table
// pointing at them.
struct ShaderTexts {
  const int count = player::tables().stringCount;
  std::vector<std::string> texts = std::vector<std::string>(static_cast<size_t>(count));
  std::vector<const char*> table = std::vector<const char*>(static_cast<size_t>(count));
  bool read(std::string& error) {
    for (int i = 0; i < count; ++i) {
      table[i] = player::tables().strings[i];
      const shader_compact::EmbeddedFile* file = app::shaderFileForString(i);
      if (!file) continue;
      if (!shader_compact::storedText(sources().shaders, file->path, texts[i], error)) return false;
      table[i] = texts[i].c_str();
    }
    return true;
  }
};

// Rebuild after a save of one file: arg 0 all files as R does (every
// precalculated texture drawn again), 1 a scene file (scenes/ring.glsl: no
// precalculated texture uses it), 2 the common header (all of them do).
void ShaderRebuild(benchmark::State& state) {
  prepare();
  const char* const kEdited[] = {nullptr, "scenes/ring.glsl", "common/header.glsl"};
  const char* edited = kEdited[state.range(0)];
  state.SetLabel(edited ? edited : "R: every file");
  for (auto _ : state) {
    ShaderTexts now;
    std::string error;
    if (!now.read(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The running programs' texts, differing from the files in the edited one.
    std::vector<const char*> previous(static_cast<size_t>(now.count));
    for (int i = 0; i < now.count; ++i) {
      previous[i] = now.table[i];
      const shader_compact::EmbeddedFile* file = app::shaderFileForString(i);
      if (edited && file && std::string(file->path) == edited) previous[i] = "";
    }
    if (!app::rebuildPrograms(now.table.data(), edited ? previous.data() : nullptr).empty())
      state.SkipWithError("a program does not build");
    glFinish();
  }
}
BENCHMARK(ShaderRebuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
