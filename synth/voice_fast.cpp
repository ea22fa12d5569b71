// voice_fast.cpp: the kernel level in force, and the common part of the fast
// voice kernels: which partials contribute and how their gains behave.
#include "synth/voice_fast.h"

#include <cmath>
#include <cstring>

#include "synth/cpu_features.h"
#include "synth/voice_fast_job.h"

namespace synth {

namespace {

KernelLevel CurrentLevel = KernelLevel::Reference;
VoiceObserver Observer = nullptr;
bool LevelChosen = false;

VoiceScratch SharedScratch;  // for synthesizePartialsAt
static_assert(sizeof(VoiceScratch::workspace) / sizeof(double) == voicefast::kWorkspaceDoubles,
              "the scratch holds the kernels' workspace");

// The literal clamp, clamp(min(gA, gB), 0, 1), in its operand order.
double clampedGain(double gA, double gB, double one) {
  double g = gA < gB ? gA : gB;
  g = g > 0.0 ? g : 0.0;
  return g < one ? g : one;
}

// A silent partial may be left out only while its contribution re*0 stays
// an exact zero, that is while re stays finite: a finite phasor and a
// rotator of magnitude at most about 1, so that the phasor grows by no more
// than a small factor even over a voice as long as all of NoteSlots.
bool staysFinite(const Partial& p) {
  const double magnitude2 = p.rotatorRe * p.rotatorRe + p.rotatorIm * p.rotatorIm;
  return std::isfinite(p.phasorRe) && std::isfinite(p.phasorIm) && magnitude2 <= 1.0 + 0x1p-20;
}

}  // namespace

const char* kernelLevelName(KernelLevel level) {
  switch (level) {
    case KernelLevel::Reference: return "reference";
    case KernelLevel::Sse2: return "sse2";
    case KernelLevel::Avx2: return "avx2";
    case KernelLevel::Avx512: return "avx512";
  }
  return "?";
}

bool kernelLevelFromName(const char* name, KernelLevel& level) {
  const KernelLevel all[] = {KernelLevel::Reference, KernelLevel::Sse2, KernelLevel::Avx2, KernelLevel::Avx512};
  for (KernelLevel l : all)
    if (std::strcmp(name, kernelLevelName(l)) == 0) {
      level = l;
      return true;
    }
  return false;
}

bool kernelLevelAvailable(KernelLevel level) {
  const CpuFeatures& f = cpuFeatures();
  switch (level) {
    case KernelLevel::Reference: return true;
    case KernelLevel::Sse2: return f.sse2;
    case KernelLevel::Avx2: return f.avx2;
    case KernelLevel::Avx512: return f.avx512f;
  }
  return false;
}

KernelLevel bestKernelLevel() {
  if (kernelLevelAvailable(KernelLevel::Avx512)) return KernelLevel::Avx512;
  if (kernelLevelAvailable(KernelLevel::Avx2)) return KernelLevel::Avx2;
  if (kernelLevelAvailable(KernelLevel::Sse2)) return KernelLevel::Sse2;
  return KernelLevel::Reference;
}

KernelLevel kernelLevel() {
  if (!LevelChosen) setKernelLevel(bestKernelLevel());
  return CurrentLevel;
}

void setKernelLevel(KernelLevel level) {
  CurrentLevel = kernelLevelAvailable(level) ? level : bestKernelLevel();
  LevelChosen = true;
}

void setVoiceObserver(VoiceObserver observer) { Observer = observer; }

namespace {

void synthesizeWith(KernelLevel level, Partial* table, int count, const Instrument& in, double* out, int frames,
                    bool bothHalves, VoiceScratch& scratch) {
  double* staticGains = scratch.gains;
  int* activeIndices = scratch.active;
  if (level == KernelLevel::Reference || !kernelLevelAvailable(level)) {
    synthesizePartials(table, count, in, out, frames, bothHalves);
    return;
  }
  using voicefast::GainMode;
  voicefast::Job job{};
  job.table = table;
  job.dA = static_cast<double>(in.edgeASlope) * static_cast<double>(in.edgeAGlide);
  job.dB = static_cast<double>(in.edgeBSlope) * static_cast<double>(in.edgeBGlide);
  job.one = kConstants.unitPair[0];
  job.saturation = in.saturation;
  job.partialCount = count;
  job.out = out;
  job.frames = frames;
  job.bothHalves = bothHalves;
  job.workspace = scratch.workspace;
  job.active = activeIndices;
  job.gain = staticGains;

  // With both edges still (increments of +-0), a gain only loses the sign of
  // a zero, which the clamp ignores: one clamped gain serves every frame.
  const bool still = job.dA == 0.0 && job.dB == 0.0;
  bool unit = still;
  int active = 0;
  for (int i = 0; i < count; ++i) {
    const Partial& p = table[i];
    bool silent;
    if (still) {
      staticGains[i] = clampedGain(p.gainA, p.gainB, job.one);
      silent = staticGains[i] == 0.0;
    } else {
      // A gain at or below 0 that never rises keeps the clamp at 0. Rounding
      // is monotonic, so adding a non-positive increment never raises it.
      silent = (p.gainA <= 0.0 && job.dA <= 0.0) || (p.gainB <= 0.0 && job.dB <= 0.0);
    }
    if (silent && staysFinite(p)) continue;
    if (still && staticGains[i] != 1.0) unit = false;
    activeIndices[active++] = i;
  }
  job.activeCount = active;
  job.mode = !still ? GainMode::Glide : unit ? GainMode::Unit : GainMode::Static;

  switch (level) {
    case KernelLevel::Avx512: voicefast::runAvx512(job); break;
    case KernelLevel::Avx2: voicefast::runAvx2(job); break;
    default: voicefast::runSse2(job); break;
  }
}

}  // namespace

void synthesizePartialsAt(KernelLevel level, Partial* table, int count, const Instrument& in, double* out,
                          int frames, bool bothHalves) {
  if (Observer) Observer(true);
  synthesizeWith(level, table, count, in, out, frames, bothHalves, SharedScratch);
  if (Observer) Observer(false);
}

void renderVoiceMono(int pitch, const Instrument& in, double* out, KernelLevel level, VoiceScratch& scratch) {
  const int count = setupPartials(pitch, in, scratch.partials);
  synthesizeWith(level, scratch.partials, count, in, out, in.noteFrames, false, scratch);
}

}  // namespace synth
