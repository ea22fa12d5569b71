// demotool random-table, reverb-lengths, voice and song: the synthesizer's
// developer commands.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/song.h"
#include "content/score_format.h"
#include "content/song_size.h"
#include "synth/sha256.h"
#include "synth/synth.h"
#include "synth/voice_fast.h"
#include "tools/demotool.h"
#include "tools/song_progress.h"
#include "tools/support/wav.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// random-table [--from I] [--count N]: table words as 8-digit hex, one per line.
int runRandomTable(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"from", "count"})) return demotool::fail(options.error());
  const long from = options.integer("from", 0);
  const long count = options.integer("count", synth::kRandomTableSize - from);
  if (!options.ok()) return demotool::fail(options.error());
  if (from < 0 || count < 0 || from > synth::kRandomTableSize || count > synth::kRandomTableSize - from)
    return demotool::fail("--from " + std::to_string(from) + " and --count " + std::to_string(count) +
                          " reach outside the table of 262144 words");
  synth::ensureRandomTable();
  for (long i = from; i < from + count; ++i) std::printf("%08X\n", synth::RandomTable[i]);
  return 0;
}

// reverb-lengths: the comb lengths per channel in the order the passes run.
int runReverbLengths(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({})) return demotool::fail(options.error());
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  const synth::ReverbPlan plan = synth::planReverb();
  for (int channel = 0; channel < 2; ++channel) {
    std::printf(channel == 0 ? "left:" : "right:");
    for (int pass = channel; pass < synth::kCombCount; pass += 2) std::printf(" %d", plan.lengths[pass]);
    std::printf("\n");
  }
  return 0;
}

// voice --instrument K --pitch P [--frames N] --out FILE: one voice of a song
// instrument as raw little-endian doubles, one per frame.
int runVoice(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"instrument", "pitch", "frames", "out"}))
    return demotool::fail(options.error());
  if (!options.has("instrument") || !options.has("pitch") || !options.has("out"))
    return demotool::fail("voice needs --instrument K, --pitch P and --out FILE");
  const long k = options.integer("instrument", 0);
  const long pitch = options.integer("pitch", 0);
  if (!options.ok()) return demotool::fail(options.error());
  if (k < 0 || k >= content::kInstrumentCount)
    return demotool::fail("--instrument must be 0 to " + std::to_string(content::kInstrumentCount - 1));
  if (pitch < 0 || pitch > 127) return demotool::fail("--pitch must be 0 to 127");
  synth::Instrument in = synth::InstrumentTable[k];
  const long frames = options.integer("frames", in.noteFrames);
  if (!options.ok()) return demotool::fail(options.error());
  if (frames < 1 || frames > synth::kNoteSlotFrames) return demotool::fail("--frames must be 1 to 2424832");
  const std::string path = options.get("out");
  std::string error;
  if (!demotool::checkOutput(path, &error)) return demotool::fail(error);

  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  std::vector<synth::Partial> table(static_cast<size_t>(in.layerCount) * in.partialsPerLayer);
  const int count = synth::setupPartials(static_cast<int>(pitch), in, table.data());
  std::vector<double> out(static_cast<size_t>(frames));
  synth::synthesizePartials(table.data(), count, in, out.data(), static_cast<int>(frames), false);

  const bool written = demotool::writeOutput(
      path, [&](FILE* f) { return std::fwrite(out.data(), sizeof(double), out.size(), f) == out.size(); }, &error);
  return written ? 0 : demotool::fail(error);
}

// song [--wav FILE] [--stem K] [--from B] [--to B] [--level L]: renders the
// song (DEMO_THREADS=N threads, else every hardware thread) and prints the
// SHA-256 of the whole output, the wall time of each phase, the render
// time and the process's CPU time; --from/--to (beats) choose the part written
// to the WAV file; --level picks the kernels (reference: the literal loops;
// default: the fastest this processor offers) and refuses one it cannot run.
int runSong(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"wav", "stem", "from", "to", "level"}))
    return demotool::fail(options.error());
  synth::KernelLevel level = synth::bestKernelLevel();
  if (options.has("level")) {
    const std::string name = options.get("level");
    if (!synth::kernelLevelFromName(name.c_str(), level))
      return demotool::fail("--level must be reference, sse2, avx2 or avx512");
    if (!synth::kernelLevelAvailable(level)) return demotool::fail("--level " + name + ": this processor cannot run it");
  }
  const long stem = options.integer("stem", -1);
  const double fromBeat = options.number("from", 0.0);
  const double toBeat = options.number("to", app::kSongBeats);
  if (!options.ok()) return demotool::fail(options.error());
  if (options.has("stem") && (stem < 0 || stem >= content::kInstrumentCount))
    return demotool::fail("--stem must be 0 to " + std::to_string(content::kInstrumentCount - 1));
  // Both ends round to the nearest frame, as capture cuts them.
  app::SongRequest request{.stem = static_cast<int>(stem), .fromBeat = fromBeat, .toBeat = toBeat};
  app::SongPart part;
  if (toBeat > app::kSongBeats || !app::songPart(request, part)) {
    char message[96];
    std::snprintf(message, sizeof message, "--from must lie before --to, inside the song (0 to %.4f beats)",
                  app::kSongBeats);
    return demotool::fail(message);
  }
  // An unwritable destination fails now rather than after the render.
  std::string error;
  if (options.has("wav") && !demotool::checkOutput(options.get("wav"), &error)) return demotool::fail(error);

  synth::setKernelLevel(level);
  std::printf("kernels: %s\n", synth::kernelLevelName(synth::kernelLevel()));
  std::printf("threads: %d\n", app::songRender().threads());
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = demotool::processCpuSeconds();
  double seconds = 0.0;
  {
    demotool::SongProgress progress("song");
    progress.follow(request);
    app::renderSong(request, part);
    seconds = secondsSince(start);
    // Wall times of the phases as the calling thread saw them: the reverb
    // starts once the voices of the instruments it hears are done.
    const double reverbStart = progress.began(synth::SongPhase::Reverb);
    const double reverb = progress.reverbSeconds();
    std::printf("before the reverb: %.3f s\n", reverbStart);
    std::printf("reverb: %.3f s\n", reverb);
    std::printf("reverb cpu: %.3f s\n", progress.reverbCpuSeconds());
    std::printf("reverb input read back: %d of %d frames\n", synth::reverbReadBackFrames(app::songRender()), content::kSongFrames);
    std::printf("after the reverb: %.3f s\n", seconds - reverbStart - reverb);
  }
  const double cpu = demotool::processCpuSeconds() - cpuStart;

  std::printf("sha256: %s\n", synth::sha256Hex(app::songRender().output, content::kSongBytes).c_str());
  std::printf("render: %.3f s\n", seconds);
  std::printf("render cpu: %.3f s\n", cpu);
  if (options.has("wav") &&
      !demotool::writeWav(options.get("wav"), app::songRender().output + 2 * part.first, size_t(part.end - part.first), &error))
    return demotool::fail(error);
  return 0;
}

const demotool::Command regTable{"random-table", "random-table [--from I] [--count N]", &runRandomTable};
const demotool::Command regReverb{"reverb-lengths", "reverb-lengths", &runReverbLengths};
const demotool::Command regVoice{"voice", "voice --instrument K --pitch P [--frames N] --out FILE", &runVoice};
const demotool::Command regSong{"song", "song [--wav FILE] [--stem K] [--from B] [--to B] [--level reference|sse2|avx2|avx512]", &runSong};

}  // namespace
