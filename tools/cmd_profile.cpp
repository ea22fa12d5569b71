// demotool profile: where the GPU time of a frame goes.
//
//   profile --beat T [--size WxH] [--repeat N]
//   profile --every BEATS [--from B] [--to B] [--size WxH] [--repeat N]
//
// Runs the start-up's precalculation step and then the frame at timeline time
// T (size default 1280x720) and prints, from GL timestamp queries, in
// milliseconds (%.9g):
//   - each pass of the precalculation step (the three precalculated textures,
//     then the chain of the first scene up to the grade) and the step's total;
//   - each pass of the frame under the frame rule, in the order it runs, with
//     its share of the frame, the sum of the passes and the frame total.
// Passes are timed one at a time: a timestamp before the first pass and one
// after each, each taken after glFinish, so a pass's figure is the time from
// the end of the previous pass to the end of its own (its submission and its
// GPU work) and the figures tile the frame: they add up to the total up to
// the rounding of the printed digits. Serialising costs a little overlap that
// a GPU might otherwise find between passes; it buys figures that mean the
// same on every driver. The frame is drawn once untimed first (drivers compile
// shader variants at a program's first draw), then --repeat times (default 3);
// the figures are those of the median run by total. Animated uniforms are
// first given the values playing up to T leaves them.
//
// With --every the frame is timed at every BEATS beats from --from (default
// 0) to below --to (default the end), after one start-up, --repeat times each
// (the median run counts); each program's first frame is drawn once untimed.
// It prints one line per beat (scene, world, frame total) and then a table per
// scene: its worst beat and frame total and that total's ratio to the worst of
// the reference scene of its world (its first scene with given keys), so that
// a scene's cost is judged against a scene whose cost is known to be bearable.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/session.h"
#include "app/startup.h"
#include "content/show_record.h"
#include "platform/headless/headless.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/programs.h"
#include "player/show.h"
#include "player/timeline.h"
#include "synth/synth.h"
#include "tools/demotool.h"

namespace {

// Timer queries of one run of a pass list.
struct Timing {
  std::vector<int> passes;       // pass numbers, in the order they ran
  std::vector<GLuint64> stamps;  // GL_TIMESTAMP before the first pass and after each pass, ns
  double passMs(size_t k) const { return double(stamps[k + 1] - stamps[k]) * 1e-6; }
  double totalMs() const { return double(stamps.back() - stamps.front()) * 1e-6; }
};

// Runs the passes of the list at `offset` that `rule` lets run, one at a
// time: glFinish and a GL_TIMESTAMP query before the first pass and after
// each. Finishing first keeps a driver that takes the timestamp when the
// command is issued (Mesa's software rasteriser) or that overlaps passes from
// moving one pass's work into another's figure; the stamps then tile the run.
Timing timeList(int offset, passes::Rule rule, float time, const timeline::SceneState& state) {
  Timing timing;
  for (int k = 0; k < passes::listLength(offset); ++k) {
    const int pass = passes::listPass(offset, k);
    if (passes::passRuns(pass, rule)) timing.passes.push_back(pass);
  }
  std::vector<GLuint> queries(timing.passes.size() + 1);
  GL_PROC(PFNGLGENQUERIESPROC, glGenQueries)(GLsizei(queries.size()), queries.data());
  gl::core11.finish();
  GL_PROC(PFNGLQUERYCOUNTERPROC, glQueryCounter)(queries[0], GL_TIMESTAMP);
  for (size_t k = 0; k < timing.passes.size(); ++k) {
    passes::runPass(timing.passes[k], rule, time, state);
    gl::core11.finish();
    GL_PROC(PFNGLQUERYCOUNTERPROC, glQueryCounter)(queries[k + 1], GL_TIMESTAMP);
  }
  timing.stamps.resize(queries.size());
  for (size_t k = 0; k < queries.size(); ++k)
    GL_PROC(PFNGLGETQUERYOBJECTUI64VPROC, glGetQueryObjectui64v)(queries[k], GL_QUERY_RESULT, &timing.stamps[k]);
  GL_PROC(PFNGLDELETEQUERIESPROC, glDeleteQueries)(GLsizei(queries.size()), queries.data());
  return timing;
}

void printPasses(const Timing& timing, bool shares) {
  for (size_t k = 0; k < timing.passes.size(); ++k) {
    const int pass = timing.passes[k];
    const int target = player::tables().passes[pass].targetPlus1 - 1;
    char where[24];
    if (target < 0)
      std::snprintf(where, sizeof where, "window");
    else
      std::snprintf(where, sizeof where, "target %d", target);
    const passes::Size size = passes::currentTargetSize(target);
    std::printf("  pass %2d  %-17s -> %-9s %5dx%-5d %14.9g ms", pass, showrecord::kProgramNames[player::tables().passes[pass].program], where,
                size.width, size.height, timing.passMs(k));
    if (shares) std::printf("  %5.1f %%", timing.totalMs() > 0 ? 100.0 * timing.passMs(k) / timing.totalMs() : 0.0);
    std::printf("\n");
  }
  double sum = 0;
  for (size_t k = 0; k < timing.passes.size(); ++k) sum += timing.passMs(k);
  std::printf("  sum of passes: %.9g ms\n", sum);
}

// The scene each world's frame cost is measured against: the first of that
// world whose keys were given with the show.
int referenceScene(const char* world) {
  for (int s = 0; s < showrecord::kSceneCount; ++s)
    if (showrecord::kScenes[s].fixedKeys && std::string(world) == showrecord::worldName(showrecord::kScenes[s].world))
      return s;
  return -1;
}

// A scene's worst frame by GPU time and by the process's CPU time.
struct SceneCost {
  int samples = 0;
  float worstBeat = 0, worstCpuBeat = 0;
  double worstMs = 0, worstCpuMs = 0;
};

// Ratio of `ms` to the reference's figure, as "1.23 (scene 14)", or "-".
std::string ratioText(double ms, double referenceMs, int reference, int referenceSamples) {
  char text[48];
  if (reference < 0 || referenceSamples == 0 || referenceMs <= 0) return "-";
  std::snprintf(text, sizeof text, "%.2f (scene %d)", ms / referenceMs, reference);
  return text;
}

// Times the frame every `step` beats of [from, to) and prints the beats and
// the per-scene table. The GL context and the start-up are already there.
// Beside the GPU time each frame's CPU time (the process's, all threads) is
// taken: with a software rasteriser on a shared machine the wall-clock stamps
// grow with the other processes' load while the CPU time hardly does (least
// with LP_NUM_THREADS=0, no rasteriser threads waiting on busy cores).
int runSweep(float from, float to, float step, long repeat) {
  std::vector<SceneCost> costs(showrecord::kSceneCount);
  std::vector<int> warmedLists;
  std::printf("beat     scene  world    frame ms    cpu ms\n");
  for (long i = 0;; ++i) {
    const float beat = from + float(i) * step;
    if (!(beat < to)) break;
    const timeline::SceneState at = app::seekTo(beat);
    if (at.scene < 0) break;
    const int offset = timeline::passListOffset(at.scene);
    if (std::find(warmedLists.begin(), warmedLists.end(), offset) == warmedLists.end()) {
      timeList(offset, passes::Rule::Frame, beat, at);  // untimed: first draws compile
      warmedLists.push_back(offset);
    }
    std::vector<double> totals, cpu;
    for (long r = 0; r < repeat; ++r) {
      const double cpuStart = demotool::processCpuSeconds();
      totals.push_back(timeList(offset, passes::Rule::Frame, beat, at).totalMs());
      cpu.push_back((demotool::processCpuSeconds() - cpuStart) * 1e3);
    }
    std::sort(totals.begin(), totals.end());
    std::sort(cpu.begin(), cpu.end());
    const double ms = totals[totals.size() / 2], cpuMs = cpu[cpu.size() / 2];
    std::printf("%-8.9g %5d  %-6s  %9.3f  %9.3f\n", double(beat), at.scene, app::sceneKind(at.scene), ms, cpuMs);
    SceneCost& c = costs[size_t(at.scene)];
    if (c.samples == 0 || ms > c.worstMs) {
      c.worstMs = ms;
      c.worstBeat = beat;
    }
    if (c.samples == 0 || cpuMs > c.worstCpuMs) {
      c.worstCpuMs = cpuMs;
      c.worstCpuBeat = beat;
    }
    ++c.samples;
  }
  std::printf("\nscene  world   samples  worst beat  worst ms  ratio to reference  | worst cpu beat  cpu ms  ratio\n");
  for (int s = 0; s < showrecord::kSceneCount; ++s) {
    const SceneCost& c = costs[size_t(s)];
    const char* world = app::sceneKind(s);
    if (c.samples == 0) continue;  // outside the range or between the samples
    const int ref = referenceScene(world);
    const SceneCost none;
    const SceneCost& r = ref >= 0 ? costs[size_t(ref)] : none;
    std::printf("%5d  %-6s  %7d  %10.9g  %8.3f  %-18s  | %14.9g  %6.1f  %s\n", s, world, c.samples,
                double(c.worstBeat), c.worstMs, ratioText(c.worstMs, r.worstMs, ref, r.samples).c_str(),
                double(c.worstCpuBeat), c.worstCpuMs, ratioText(c.worstCpuMs, r.worstCpuMs, ref, r.samples).c_str());
  }
  return 0;
}

// Opens the GL context at width x height and runs the start-up up to `last`;
// returns the bits of the driver's timestamps (0: it cannot time passes).
int startTimed(int width, int height, app::Phase last) {
  headless::setScreenSize(width, height);
  synth::setFpuDefaultState();
  app::startUp({.first = app::Phase::Display, .last = last, .wait = false});
  GLint bits = 0;
  GL_PROC(PFNGLGETQUERYIVPROC, glGetQueryiv)(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &bits);
  return bits;
}
constexpr const char* kNoTimestamps = "the GL driver has no timestamp queries (GL_QUERY_COUNTER_BITS is 0)";

// profile --every: the start-up once, then the sweep.
int runEvery(demotool::Options& options) {
  const double step = options.number("every", 4);
  const double from = options.number("from", 0);
  const double to = options.number("to", showrecord::kEndBeat);
  int width = 320, height = 180;
  if (options.has("size") && !options.size("size", width, height)) return demotool::fail(options.error());
  const long repeat = options.integer("repeat", 3);
  if (!options.ok()) return demotool::fail(options.error());
  if (!std::isfinite(step) || step < 0.25 || step > showrecord::kEndBeat)
    return demotool::fail("--every must be a number of beats from 0.25 to " + demotool::shortNumber(showrecord::kEndBeat));
  if (!std::isfinite(from) || !std::isfinite(to) || from < 0 || to > showrecord::kEndBeat || from >= to)
    return demotool::fail("--from and --to must satisfy 0 <= from < to <= " + demotool::shortNumber(showrecord::kEndBeat));
  if (repeat < 1 || repeat > 1000) return demotool::fail("--repeat must be 1 to 1000");

  if (startTimed(width, height, app::Phase::Precalculation) == 0) return demotool::fail(kNoTimestamps);
  std::printf("size: %dx%d\nrenderer: %s\nrepeat: %ld (median counts)\n", width, height,
              reinterpret_cast<const char*>(gl::core11.getString(GL_RENDERER)), repeat);
  return runSweep(float(from), float(to), float(step), repeat);
}

int runProfile(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"beat", "every", "from", "to", "size", "repeat"}))
    return demotool::fail(options.error());
  if (options.has("every")) {
    if (options.has("beat")) return demotool::fail("profile takes --beat T or --every BEATS, not both");
    return runEvery(options);
  }
  if (options.has("from") || options.has("to")) return demotool::fail("--from and --to go with --every");
  if (!options.has("beat")) return demotool::fail("profile needs --beat T or --every BEATS");
  const float beat = float(options.number("beat", 0));
  int width = 1280, height = 720;
  if (options.has("size") && !options.size("size", width, height)) return demotool::fail(options.error());
  const long repeat = options.integer("repeat", 3);
  if (!options.ok()) return demotool::fail(options.error());
  if (!std::isfinite(beat) || beat < 0 || beat >= showrecord::kEndBeat)
    return demotool::fail("--beat must be a number from 0 to below " + demotool::shortNumber(showrecord::kEndBeat));
  if (repeat < 1 || repeat > 1000) return demotool::fail("--repeat must be 1 to 1000");

  // The start-up up to the precalculation step, which is timed below.
  const int bits = startTimed(width, height, app::Phase::Targets);
  if (bits == 0) return demotool::fail(kNoTimestamps);

  timeline::SceneState state;
  int scene = show::precalculationScene(state);
  float local = 0;
  const Timing precalc = timeList(timeline::passListOffset(scene), passes::Rule::Precalculation, 0.0f, state);

  state = app::seekTo(beat);
  scene = state.scene;
  local = state.local;
  const int offset = timeline::passListOffset(scene);
  timeList(offset, passes::Rule::Frame, beat, state);  // untimed: first draws compile
  std::vector<Timing> runs;
  for (long r = 0; r < repeat; ++r) runs.push_back(timeList(offset, passes::Rule::Frame, beat, state));
  std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.totalMs() < b.totalMs(); });
  const Timing& frame = runs[runs.size() / 2];

  std::printf("beat: %.9g\nscene: %d (%s)\nlocal time: %.9g\nsize: %dx%d\nrenderer: %s\n", double(beat), scene,
              app::sceneKind(scene), double(local), width, height,
              reinterpret_cast<const char*>(gl::core11.getString(GL_RENDERER)));
  std::printf("timestamp bits: %d\n", bits);
  std::printf("precalculation step (%zu passes):\n", precalc.passes.size());
  printPasses(precalc, false);
  std::printf("  step total: %.9g ms\n", precalc.totalMs());
  std::printf("frame (%zu passes, median of %ld runs):\n", frame.passes.size(), repeat);
  printPasses(frame, true);
  std::printf("  frame total: %.9g ms\n", frame.totalMs());
  return 0;
}

const demotool::Command reg{"profile",
                            "profile --beat T [--size WxH] [--repeat N] | --every BEATS [--from B] [--to B] "
                            "[--size WxH] [--repeat N]",
                            &runProfile};

}  // namespace
