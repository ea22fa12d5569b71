// song_progress.cpp: the developer tool's view of a song render.
#include "content/song_size.h"
#include "tools/song_progress.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace demotool {

namespace {

// The render's phases: the instruments the reverb hears, the reverb, the dry
// instruments with the conversion.
const std::string kPhaseName[] = {
    "instruments 0-" + std::to_string(synth::kReverbInstruments - 1),
    "reverb",
    "instruments " + std::to_string(synth::kReverbInstruments) + "-" + std::to_string(content::kInstrumentCount - 1) +
        " and conversion",
    "done",
};

// This counts only the calling thread's CPU time; time spent on other threads is left out.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

// The progress line is drawn only when stderr (descriptor 2) is a terminal.
SongProgress::SongProgress(const char* label) : label_(label), tty_(isatty(2) != 0) {}

void SongProgress::follow(app::SongRequest& request) {
  // The static observe receives this object as its context, so the SongProgress must outlive the
  // render.
  request.observer = &SongProgress::observe;
  request.context = this;
}

void SongProgress::follow(app::StartupPlan& plan) {
  plan.songObserver = &SongProgress::observe;
  plan.songContext = this;
}

void SongProgress::stop() {
  // A newline is written only if a line was drawn; resetting shown_ to -1 makes a second call do
  // nothing.
  if (tty_ && shown_ >= 0) std::fprintf(stderr, "\n");
  shown_ = -1;
}

void SongProgress::observe(synth::SongPhase phase, float fraction, void* context) {
  SongProgress& self = *static_cast<SongProgress*>(context);
  const int p = static_cast<int>(phase);
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - self.start_).count();
  // Only the first report of each phase records its start; for the reverb the thread CPU clock is
  // read at the same moment.
  if (self.began_[p] < 0) {
    self.began_[p] = now;
    if (phase == synth::SongPhase::Reverb) self.reverbCpuStart_ = threadCpuSeconds();
  }
  // The reverb's end comes from a report with fraction at or above 1; a later such report
  // overwrites it.
  if (phase == synth::SongPhase::Reverb && fraction >= 1.0f) {
    self.reverbEnd_ = now;
    self.reverbCpuEnd_ = threadCpuSeconds();
  }
  // Times are recorded off a terminal too; only the drawing is skipped.
  if (!self.tty_) return;
  const float whole = synth::songRenderShare(phase, fraction);
  const int percent = static_cast<int>(whole * 100.0f);
  // The line is redrawn only when the whole percent changes, which keeps writes to the terminal
  // few.
  if (percent == self.shown_) return;
  self.shown_ = percent;
  // \r returns to the start of the line and \033[K clears whatever remains of a longer earlier
  // line.
  std::fprintf(stderr, "\r%s: %3d%% (%s)\033[K", self.label_, percent, kPhaseName[p].c_str());
  std::fflush(stderr);
}

}  // namespace demotool
