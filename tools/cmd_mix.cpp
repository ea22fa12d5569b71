// demotool mix: the mix report. Renders the song and each instrument alone
// (the stem path of demotool song) once, then prints per scene and for the
// whole song: loudness, true peak, clipping, DC, stem shares and band levels,
// kick over sub, lead over rest, the high band, the 8-beat level steps, and
// the targets of the mix with their figures; writes a PNG plot of loudness
// and band energy over the beats with the scene starts marked.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/song.h"
#include "content/score_format.h"
#include "content/show_record.h"
#include "content/song_size.h"
#include "synth/synth.h"
#include "synth/voice_fast.h"
#include "tools/demotool.h"
#include "tools/mix_analysis.h"
#include "tools/mix_plot.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

using mix::kBeatFrames;
using mix::kTickFrames;
using mix::toDb;

using songtime::kTicksPerBeat;
// Blocks of 8 beats set the DC and level-step grid; the groove check below reads the steps into
// the three blocks that follow the first block of each 32-beat window.
constexpr int kBlockBeats = 8;           // the level-step blocks
// Each kick window is cut short near the end of the song by the min with the frames left after the
// kick's start.
constexpr int kKickWindowFrames = 2205;  // 50 ms from each kick's start
// The instrument numbers of the roles, resolved at compile time; the kick-over-sub and
// lead-over-rest sections read their solo renders, so `--stems` must include all three.
constexpr int kKick = showrecord::instrumentOf(showrecord::Role::Kick);
constexpr int kSub = showrecord::instrumentOf(showrecord::Role::Sub);
constexpr int kLead = showrecord::instrumentOf(showrecord::Role::Lead);

// A private copy of one render's interleaved output, so later renders, which reset the shared song
// render, leave it intact.
struct Render {
  std::vector<int16_t> samples;  // interleaved stereo, the whole song
  const int16_t* data() const { return samples.data(); }
};

// Resets the shared song render, renders the whole song with the given stem (runMix passes -1 for
// the full mix and an instrument number for one instrument alone) and copies
// `content::kSongSamples` samples out; the part filled into `whole` is discarded.
Render render(int stem) {
  app::songRender().reset();
  app::SongPart whole;
  app::renderSong({.stem = stem}, whole);
  return {std::vector<int16_t>(app::songRender().output, app::songRender().output + content::kSongSamples)};
}

// Averages left and right, scaled so full scale reads about 1.0: L = 16384 and R = 0 give (16384 +
// 0) / 65536 = 0.25.
std::vector<float> monoOf(const Render& r) {
  std::vector<float> out(content::kSongFrames);
  for (int f = 0; f < content::kSongFrames; ++f) out[f] = (r.samples[2 * f] + r.samples[2 * f + 1]) / 65536.0f;
  return out;
}

// One channel of interleaved stereo (0 left, 1 right), scaled by 32768 so -32768 maps to -1.0; the
// song's samples are scaled the same way when the lead is subtracted from them.
std::vector<float> channelOf(const std::vector<int16_t>& s, int channel) {
  std::vector<float> out(content::kSongFrames);
  for (int f = 0; f < content::kSongFrames; ++f) out[f] = s[2 * f + channel] / 32768.0f;
  return out;
}

// Note starts (frames) of every lane of an instrument.
std::vector<int> noteStarts(int instrument) {
  // Each lane's time starts at tick 0 and advances by every event's ticks; only events with
  // `entry` of 1 or more are taken as note starts, so other events just move time on.
  std::vector<int> out;
  for (const score::Lane& lane : score::songScore().lanes) {
    if (lane.instrument != instrument) continue;
    int tick = 0;
    for (const score::Event& e : lane.events) {
      if (e.entry >= 1) out.push_back(tick * kTickFrames);
      tick += e.ticks;
    }
  }
  // Lanes of the same instrument are appended one after another, so sorting puts the starts in
  // time order; starts shared by two lanes stay as duplicates.
  std::sort(out.begin(), out.end());
  return out;
}

// Segment bounds in frames: the scenes, then the tail after the last scene.
std::vector<int> sceneBounds() {
  // sceneStart(0) to sceneStart(kSceneCount) gives kSceneCount + 1 bounds, the last being where
  // the final scene ends; `content::kSongFrames` then closes the tail, giving kSceneCount + 1
  // segments, the last one the tail.
  std::vector<int> bounds;
  for (int i = 0; i <= showrecord::kSceneCount; ++i)
    bounds.push_back(static_cast<int>(showrecord::sceneStart(i) * kBeatFrames));
  bounds.push_back(content::kSongFrames);
  return bounds;
}

std::vector<int> blockBounds() {
  // Multiples of eight beats below the song's end, then the end itself, so the last block can be
  // shorter and none is empty.
  std::vector<int> bounds;
  for (int f = 0; f < content::kSongFrames; f += kBlockBeats * kBeatFrames) bounds.push_back(f);
  bounds.push_back(content::kSongFrames);
  return bounds;
}

double beatOf(int frame) { return static_cast<double>(frame) / kBeatFrames; }

// The instruments the report cannot do without, in number order: "K,K,K".
std::string neededStems() {
  // Sorted so the text lists the numbers in ascending order whatever the roles' order.
  std::vector<int> needed = {kLead, kKick, kSub};
  std::sort(needed.begin(), needed.end());
  std::string text;
  for (int k : needed) text += (text.empty() ? "" : ",") + std::to_string(k);
  return text;
}

std::string stemsUsage() {
  // The message for a bad `--stems`, listing the valid range and the three required instruments as
  // the example.
  return "--stems must list instruments 0 to " + std::to_string(content::kInstrumentCount - 1) + ", e.g. " +
         neededStems() + " (default: all)";
}

// Every instrument: "0,1,...,13".
std::string allStems() {
  // The default for `--stems`, so without the option every instrument is rendered alone.
  std::string text;
  for (int k = 0; k < content::kInstrumentCount; ++k) text += (k == 0 ? "" : ",") + std::to_string(k);
  return text;
}

// Splits on commas, requiring each item to be a whole decimal number in range; duplicates are
// dropped and the result sorted, so "5,2,5" gives {2, 5}.
bool parseStems(const std::string& text, std::vector<int>& stems) {
  stems.clear();
  size_t pos = 0;
  // Using <= lets an empty last item be seen: "3," reaches pos 2 with an empty item and fails, as
  // does an empty text.
  while (pos <= text.size()) {
    const size_t comma = std::min(text.find(',', pos), text.size());
    const std::string item = text.substr(pos, comma - pos);
    char* end = nullptr;
    const long k = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || k < 0 || k >= content::kInstrumentCount) return false;
    if (std::find(stems.begin(), stems.end(), k) == stems.end()) stems.push_back(static_cast<int>(k));
    pos = comma + 1;
  }
  std::sort(stems.begin(), stems.end());
  return !stems.empty();
}

// One row of the targets table: what is checked, whether it passed, and the measured figure behind
// it.
struct Check {
  std::string name;
  bool pass;
  std::string figure;
};

void printChecks(const std::vector<Check>& checks) {
  std::printf("\n== targets\n");
  // Each row starts with "ok" or "MISS", then the padded target name and its figure.
  for (const Check& c : checks) std::printf("%-4s %-44s %s\n", c.pass ? "ok" : "MISS", c.name.c_str(), c.figure.c_str());
}

// printf into a string for the targets' names and figures; vsnprintf truncates anything past 159
// characters.
__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
  char buf[160];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

int runMix(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"plot", "stems"})) return demotool::fail(options.error());
  const std::string plotPath = options.get("plot", "mix.png");
  std::vector<int> stems;
  // Parses and validates the stem list before any rendering, so a bad option fails at once.
  if (!parseStems(options.get("stems", allStems()), stems)) return demotool::fail(stemsUsage());
  for (int needed : {kKick, kSub, kLead})
    if (std::find(stems.begin(), stems.end(), needed) == stems.end())
      return demotool::fail("--stems must include " + neededStems() + " (" + showrecord::kInstruments[kLead].name +
                            ", " + showrecord::kInstruments[kKick].name + ", " + showrecord::kInstruments[kSub].name +
                            ")");
  // The plot is written last: make sure it can be before the renders.
  std::string error;
  // Renders take long and the plot is written only at the end, so the output path is checked
  // before any work.
  if (!demotool::checkOutput(plotPath, &error)) return demotool::fail(error);

  // Prepares the synthesizer before the first render: the random table and the fastest kernel
  // level.
  synth::ensureRandomTable();
  synth::setKernelLevel(synth::bestKernelLevel());
  // Progress lines go to stderr only when it is a terminal.
  const bool progress = isatty(2);
  const int frames = content::kSongFrames;

  if (progress) std::fprintf(stderr, "rendering the song...\n");
  // The full mix is rendered first; each later stem render resets the shared render, which this
  // copy survives.
  const Render song = render(-1);
  const std::vector<int> scenes = sceneBounds();
  // Counts the tail as a segment, so loops to sceneCount cover the tail and index kSceneCount is
  // the tail.
  const int sceneCount = static_cast<int>(scenes.size()) - 1;  // the scenes and the tail
  // Rounds up so a partial last tick counts: 1000 frames at 300 frames per tick give 4 ticks.
  const int tickTotal = (frames + kTickFrames - 1) / kTickFrames;
  auto tickOf = [](int frame) { return frame / kTickFrames; };

  // Bands of the per-tick analysis: the third octaves, then the named bands.
  std::vector<mix::Band> bands = mix::thirdOctaveBands();
  // Bands [0, thirdOctaves) are the third octaves, and named band b sits at thirdOctaves + b in
  // `songBands`.
  const int thirdOctaves = static_cast<int>(bands.size());
  for (const mix::Band& b : mix::namedBands()) bands.push_back(b);
  const int named = static_cast<int>(mix::namedBands().size());

  // --- The stems: energy per scene, named-band levels; keep lead, kick, sub.
  std::vector<std::vector<double>> stemEnergy(content::kInstrumentCount, std::vector<double>(sceneCount + 1, 0.0));
  std::vector<std::vector<double>> stemBands(content::kInstrumentCount, std::vector<double>(named, 0.0));
  // Per stem: sample peak, DC per 8-beat block, power from 12.5 kHz up per scene.
  const std::vector<int> blocks = blockBounds();
  const int blockCount = static_cast<int>(blocks.size()) - 1;
  std::vector<double> stemPeak(content::kInstrumentCount, 0.0);
  std::vector<std::vector<double>> stemDc(content::kInstrumentCount, std::vector<double>(blockCount, 0.0));
  std::vector<std::vector<double>> stemHigh(content::kInstrumentCount, std::vector<double>(sceneCount, 0.0));
  // Appended after the named bands for each stem, so in that stem's TickBands it has index
  // `named`.
  const std::vector<mix::Band> high = {{"high", 11000, 22050}};
  std::vector<float> kickMono, subMono, leadL, leadR;
  // Each listed stem is rendered once; everything needed later is taken from it here, since only
  // kick, sub and lead buffers are kept.
  for (int k : stems) {
    if (progress) std::fprintf(stderr, "rendering instrument %d alone...\n", k);
    const Render stem = render(k);
    for (int s = 0; s < sceneCount; ++s) stemEnergy[k][s] = mix::energy(stem.data(), scenes[s], scenes[s + 1]);
    // The extra column holds the stem's energy over the whole song, used for the song row of the
    // shares.
    stemEnergy[k][sceneCount] = mix::energy(stem.data(), 0, frames);
    std::vector<mix::Band> stemBandList = mix::namedBands();
    stemBandList.push_back(high[0]);
    const mix::TickBands tb = mix::tickBands(stem.data(), frames, stemBandList);
    for (int b = 0; b < named; ++b) stemBands[k][b] = tb.mean(b, 0, tb.ticks);
    // Index `named` is the appended high band; it is averaged over the ticks of each scene and the
    // tail.
    for (int s = 0; s < sceneCount; ++s) stemHigh[k][s] = tb.mean(named, tickOf(scenes[s]), tickOf(scenes[s + 1]));
    for (int i = 0; i < blockCount; ++i) stemDc[k][i] = mix::dcOffset(stem.data(), blocks[i], blocks[i + 1]);
    // Largest absolute sample over both channels, with 1.0 at full scale.
    for (int16_t v : stem.samples) stemPeak[k] = std::max(stemPeak[k], std::fabs(v / 32768.0));
    if (k == kKick) kickMono = monoOf(stem);
    if (k == kSub) subMono = monoOf(stem);
    if (k == kLead) {
      leadL = channelOf(stem.samples, 0);
      leadR = channelOf(stem.samples, 1);
    }
  }
  if (progress) std::fprintf(stderr, "measuring...\n");

  // --- Whole song and scenes: loudness, peak, clipping, DC, high band.
  const mix::LoudnessMeter sceneMeter(song.data(), scenes);
  const mix::TickBands songBands = mix::tickBands(song.data(), frames, bands);
  const long clipped = mix::clippedSamples(song.data(), frames);
  std::vector<Check> checks;

  std::printf("== song\n");
  // Whole-song integrated loudness and true peak, both taken from the scene meter.
  const double integrated = sceneMeter.integratedOverAll(), truePeak = sceneMeter.truePeakOverAll();
  const double songDc = mix::dcOffset(song.data(), 0, frames);
  std::printf("integrated %.2f LUFS, true peak %.2f dBTP, clipped samples %ld, DC %+.6f\n", integrated, truePeak,
              clipped, songDc);
  // The three whole-song targets: no clipped sample, a true peak at -1 dBTP or lower, and
  // integrated loudness within 1 LU of -14.
  checks.push_back({"no sample at full scale", clipped == 0, std::to_string(clipped) + " clipped"});
  checks.push_back({"true peak <= -1 dBTP", truePeak <= -1.0, format("%.2f dBTP", truePeak)});
  checks.push_back({"integrated -14 +/- 1 LUFS", std::fabs(integrated + 14.0) <= 1.0, format("%.2f LUFS", integrated)});

  // Loudest third-octave band (its index and power) and the loudest band from
  // 12.5 kHz up against it, per scene.
  std::vector<double> loudestPerScene(sceneCount, 0.0);
  // Finds a segment's loudest third-octave band; `top` starts at -1 so the first band wins even
  // with zero power, and `high` stays 0 when no band starts at 11 kHz or above. It also fills
  // `loudestPerScene`, which the stem section reads later, so this must run for every scene first.
  auto highBand = [&](int s, int& loudest, double& highDb) {
    double top = -1.0, high = 0.0;
    loudest = 0;
    for (int b = 0; b < thirdOctaves; ++b) {
      const double p = songBands.mean(b, tickOf(scenes[s]), tickOf(scenes[s + 1]));
      if (p > top) top = p, loudest = b;
      if (bands[b].lo >= 11000.0) high = std::max(high, p);
    }
    loudestPerScene[s] = top;
    // The high level relative to the loudest band, as the difference of their toDb levels.
    highDb = toDb(high) - toDb(top);
  };

  std::printf("\n== scenes (beats; levels in dB of full-scale power; high: loudest band from 12.5k vs loudest band)\n");
  std::printf("%-13s %8s %8s %7s %10s %9s %7s\n", "scene", "LUFS", "dBTP", "clipped", "DC", "loudest", "high");
  // Only real scenes, not the tail, count toward the worst high figure.
  double worstHigh = -200.0;
  for (int s = 0; s < sceneCount; ++s) {
    const mix::Loudness l = sceneMeter.segment(s);
    // The song is interleaved stereo, so the segment starts at sample 2 * frame; the long keeps
    // that product from overflowing int.
    const long clip = mix::clippedSamples(song.data() + 2L * scenes[s], scenes[s + 1] - scenes[s]);
    int loudest = 0;
    double high = 0.0;
    highBand(s, loudest, high);
    const bool isScene = s < showrecord::kSceneCount;
    if (isScene) worstHigh = std::max(worstHigh, high);
    char name[32];
    if (isScene) std::snprintf(name, sizeof name, "%2d %5.1f-%5.1f", s, beatOf(scenes[s]), beatOf(scenes[s + 1]));
    else std::snprintf(name, sizeof name, "tail %.1f-", beatOf(scenes[s]));
    std::printf("%-13s %8.2f %8.2f %7ld %+10.6f %9s %7.1f\n", name, l.integrated, l.truePeak, clip,
                mix::dcOffset(song.data(), scenes[s], scenes[s + 1]), bands[loudest].name, high);
  }
  checks.push_back({"12.5k+ bands >= 20 dB under the loudest, every scene", worstHigh <= -20.0,
                    format("worst scene %.1f dB", worstHigh)});

  // --- Stems: energy shares per scene and band levels.
  double total = 0.0;
  for (int k : stems) total += stemEnergy[k][sceneCount];
  std::printf("\n== stem shares of the energy (%% of the stems' sum; rows: scenes, last row the whole song)\n%-6s", "scene");
  for (int k : stems) std::printf(" %5d", k);
  std::printf("\n");
  // Rows run over the scenes, then the tail (s == kSceneCount), then the whole song (s ==
  // sceneCount, the extra column); shares are of the listed stems' sum, so with a subset they add
  // up to 100 over that subset only.
  for (int s = 0; s <= sceneCount; ++s) {
    double sum = 0.0;
    for (int k : stems) sum += stemEnergy[k][s];
    std::printf("%-6s", s == sceneCount ? "song" : (s == showrecord::kSceneCount ? "tail" : std::to_string(s).c_str()));
    // A segment where all listed stems are silent prints 0 shares instead of dividing by zero.
    for (int k : stems) std::printf(" %5.1f", sum > 0 ? 100.0 * stemEnergy[k][s] / sum : 0.0);
    std::printf("\n");
  }
  std::printf("\n== stem band levels over the song (dB of full-scale power)\n%-6s", "stem");
  for (const mix::Band& b : mix::namedBands()) std::printf(" %6s", b.name);
  std::printf("  bands: ");
  for (const mix::Band& b : mix::namedBands()) std::printf("%s %g-%g  ", b.name, b.lo, b.hi);
  std::printf("\n");
  for (int k : stems) {
    std::printf("%-6d", k);
    for (int b = 0; b < named; ++b) std::printf(" %6.1f", toDb(stemBands[k][b]));
    std::printf("\n");
  }
  std::printf("%-6s", "song");
  // The song row takes the named bands from the whole-mix analysis at their offset after the third
  // octaves.
  for (int b = 0; b < named; ++b) std::printf(" %6.1f", toDb(songBands.mean(thirdOctaves + b, 0, tickTotal)));
  std::printf("\n");

  // Where the peaks, the offset and the top octave come from.
  std::printf("\n== stems: sample peak (dBFS), worst 8-beat DC, and 11 kHz up against the song's loudest "
              "third-octave band (the stem's worst scene)\n");
  // Per stem, the block whose DC is largest in magnitude and the real scene where its high band
  // comes closest to the song's loudest band there.
  for (int k : stems) {
    int worstBlock = 0, worstScene = 0;
    for (int i = 0; i < blockCount; ++i)
      if (std::fabs(stemDc[k][i]) > std::fabs(stemDc[k][worstBlock])) worstBlock = i;
    double worstHigh = -200.0;
    for (int s = 0; s < showrecord::kSceneCount; ++s) {
      const double rel = toDb(stemHigh[k][s]) - toDb(loudestPerScene[s]);
      if (rel > worstHigh) worstHigh = rel, worstScene = s;
    }
    // The peak is floored at 1e-10, so a silent stem prints -200 dBFS instead of minus infinity.
    std::printf("%-4d peak %7.2f  DC %+.6f at beat %3d  high %7.1f dB in scene %d\n", k, 20 * std::log10(std::max(stemPeak[k], 1e-10)),
                stemDc[k][worstBlock], worstBlock * kBlockBeats, worstHigh, worstScene);
  }

  // --- Kick over sub: 40-100 Hz, 50 ms from each kick's start.
  {
    // A silent sub (under -120 dB) counts as -120 dB, so a hit alone reads a
    // finite margin; the hits where the sub sounds are summed up apart.
    std::vector<double> diffs, sounding;
    // One difference per kick start, each measured over the same window in the kick and sub solo
    // renders.
    for (int start : noteStarts(kKick)) {
      const int n = std::min(kKickWindowFrames, frames - start);
      const double sub = toDb(mix::bandPower(subMono.data() + start, n, 40, 100));
      diffs.push_back(toDb(mix::bandPower(kickMono.data() + start, n, 40, 100)) - std::max(sub, -120.0));
      if (sub > -120.0) sounding.push_back(diffs.back());
    }
    const double med = mix::median(diffs);
    int below = 0;
    // Counts the hits where the kick's margin falls below the 6 dB target.
    for (double d : diffs) below += d < 6.0;
    std::printf("\n== kick over sub (40-100 Hz, 50 ms from each of %zu kicks)\nmedian %.2f dB, lowest %.2f dB, "
                "%d hits under 6 dB; the sub is silent at %zu hits, over the other %zu the median is %.2f dB\n",
                diffs.size(), med, *std::min_element(diffs.begin(), diffs.end()), below,
                diffs.size() - sounding.size(), sounding.size(), mix::median(sounding));
    checks.push_back({"kick >= 6 dB over sub at the median hit", med >= 6.0, format("median %.2f dB", med)});
  }

  // --- Lead over rest: 400-1500 Hz over the beats where the lead starts a note.
  {
    // A set merges several lead notes in one beat into one window and keeps the beats in ascending
    // order, the order `diffs` is filled in.
    std::set<int> beats;
    for (int start : noteStarts(kLead)) beats.insert(start / kBeatFrames);
    std::vector<double> diffs;
    double leadSum = 0.0, restSum = 0.0;
    std::vector<float> restL(kBeatFrames), restR(kBeatFrames);
    for (int b : beats) {
      const int f0 = b * kBeatFrames, n = std::min(kBeatFrames, frames - f0);
      for (int i = 0; i < n; ++i) {
        // The song sample is scaled by 32768 like `channelOf`, so subtracting the lead solo leaves
        // the rest of the mix.
        restL[i] = song.samples[2L * (f0 + i)] / 32768.0f - leadL[f0 + i];
        restR[i] = song.samples[2L * (f0 + i) + 1] / 32768.0f - leadR[f0 + i];
      }
      // Band power averaged over the two channels, for the lead and the rest alike.
      const double lead = 0.5 * (mix::bandPower(leadL.data() + f0, n, 400, 1500) + mix::bandPower(leadR.data() + f0, n, 400, 1500));
      const double rest = 0.5 * (mix::bandPower(restL.data(), n, 400, 1500) + mix::bandPower(restR.data(), n, 400, 1500));
      diffs.push_back(toDb(lead) - toDb(rest));
      leadSum += lead;
      restSum += rest;
    }
    const double med = mix::median(diffs);
    std::printf("\n== lead over rest (400-1500 Hz, %zu one-beat windows where the lead starts a note)\n"
                "median %.2f dB, pooled %.2f dB, lowest %.2f dB\n",
                diffs.size(), med, toDb(leadSum) - toDb(restSum), *std::min_element(diffs.begin(), diffs.end()));
    // Per 8 beats, to find where it is lost.
    std::printf("per 8 beats:");
    // Groups the per-beat differences into 8-beat windows by beat / 8 and takes each window's
    // median; beats {3, 5, 9} make window 0 from the first two and window 8 from the third. Groups
    // without a lead note get no figure.
    double worstWindow = 1e9;
    int i = 0;
    std::vector<double> window;
    int windowStart = -1;
    for (int b : beats) {
      // The next beat lies in another group, so the gathered window is printed and closed before
      // it starts.
      if (windowStart >= 0 && b / 8 != windowStart) {
        std::printf(" %d:%.1f", windowStart * 8, mix::median(window));
        worstWindow = std::min(worstWindow, mix::median(window));
        window.clear();
      }
      windowStart = b / 8;
      // `diffs` was filled in the same set order, so a running index pairs each beat with its
      // difference.
      window.push_back(diffs[i++]);
    }
    if (!window.empty()) {
      std::printf(" %d:%.1f", windowStart * 8, mix::median(window));
      worstWindow = std::min(worstWindow, mix::median(window));
    }
    std::printf("\n");
    checks.push_back({"lead >= 3 dB over the rest, 400-1500 Hz", med >= 3.0, format("median %.2f dB", med)});
    checks.push_back({"... and in every 8 beats it plays", worstWindow >= 3.0, format("worst 8 beats %.2f dB", worstWindow)});
  }

  // --- 8-beat blocks: loudness, DC and named bands; the step into each block
  // is the largest change of any of them from the block before.
  const mix::LoudnessMeter blockMeter(song.data(), blocks);
  // The first block has nothing before it, so its step stays 0.
  std::vector<double> steps(blockCount, 0.0);
  std::printf("\n== 8-beat blocks (LUFS, DC, named-band levels in dB; step: largest change from the block before)\n");
  std::printf("%-6s %8s %10s", "beat", "LUFS", "DC");
  for (const mix::Band& b : mix::namedBands()) std::printf(" %8s", b.name);
  std::printf(" %6s %s\n", "step", "of");
  std::vector<double> prev;
  double worstDc = 0.0;
  int worstDcBlock = 0;
  for (int i = 0; i < blockCount; ++i) {
    // Entry 0 is the block's loudness, then one level per named band.
    std::vector<double> levels = {blockMeter.segment(i).integrated};
    for (int b = 0; b < named; ++b)
      levels.push_back(toDb(songBands.mean(thirdOctaves + b, tickOf(blocks[i]), tickOf(blocks[i + 1]))));
    const double dc = mix::dcOffset(song.data(), blocks[i], blocks[i + 1]);
    if (std::fabs(dc) > std::fabs(worstDc)) worstDc = dc, worstDcBlock = i;
    int of = -1;
    if (!prev.empty())
      for (size_t m = 0; m < levels.size(); ++m) {
        // Levels are floored at -120 dB so a silent block gives a finite step, not an infinite
        // one.
        const double a = std::max(levels[m], -120.0), b = std::max(prev[m], -120.0);
        // `of` records which level moved most: 0 is the loudness, m > 0 the named band m - 1.
        if (std::fabs(a - b) > steps[i]) steps[i] = std::fabs(a - b), of = static_cast<int>(m);
      }
    std::printf("%-6d %8.2f %+10.6f", i * kBlockBeats, levels[0], dc);
    for (int b = 0; b < named; ++b) std::printf(" %8.2f", levels[1 + b]);
    std::printf(" %6.2f %s\n", steps[i], of < 0 ? "-" : of == 0 ? "LUFS" : mix::namedBands()[of - 1].name);
    prev = levels;
  }
  checks.push_back({"|DC| < 0.0005 in every 8-beat block", std::fabs(worstDc) < 0.0005,
                    format("worst %+.6f at beat %d", worstDc, worstDcBlock * kBlockBeats)});
  // For each groove run, every 32-beat window from its first beat needs a step of at least 1.5 dB
  // into one of the blocks at +8, +16 or +24 beats; the step into the window's first block is not
  // counted. A run from 64 to 128 checks windows 64 and 96, the first one reading blocks 9, 10 and
  // 11.
  for (const showrecord::Section& run : showrecord::kGrooveRuns) {
    std::string figure;
    bool all = true;
    for (int w = run.firstBeat; w < run.endBeat; w += 32) {
      double best = 0.0;
      for (int b = w + kBlockBeats; b < w + 32; b += kBlockBeats) best = std::max(best, steps[b / kBlockBeats]);
      all = all && best >= 1.5;
      figure += format("%d:%.2f ", w, best);
    }
    checks.push_back({format("a step >= 1.5 dB in every 32 beats, %d-%d", int(run.firstBeat), int(run.endBeat)), all, figure});
  }

  printChecks(checks);

  mix::PlotData plot;
  plot.beats = beatOf(frames);
  // Momentary loudness is taken every quarter beat (kBeatFrames / 4 frames), which
  // `momentaryStepBeats` states in beats.
  plot.momentary = mix::momentaryLoudness(song.data(), frames, kBeatFrames / 4);
  plot.momentaryStepBeats = 0.25;
  // The plot points to the song's band analysis instead of copying it; `songBands` lives until
  // writePlot has returned.
  plot.bands = &songBands;
  plot.ticksPerBeat = kTicksPerBeat;
  // kSceneCount + 1 starts, the last being where the final scene ends, matching the scene bounds
  // used above.
  for (int i = 0; i <= showrecord::kSceneCount; ++i) plot.sceneStarts.push_back(showrecord::sceneStart(i));
  if (!mix::writePlot(plotPath, plot, &error)) return demotool::fail(error);
  std::printf("\nplot: %s\n", plotPath.c_str());
  return 0;
}

// Registers the command under "mix" with its usage line.
const demotool::Command regMix{"mix", "mix [--plot FILE.png] [--stems K,K,...]", &runMix};

}  // namespace
