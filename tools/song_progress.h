// song_progress.h: follows a song render for the developer tool: on a
// terminal (stderr) one line redrawn as the render goes; quiet otherwise.
// Records when each phase began, for the phase times the tool prints.
#pragma once
#include <chrono>

#include "app/song.h"
#include "app/startup.h"
#include "synth/synth.h"

namespace demotool {

class SongProgress {
 public:
  // `label` starts the progress line.
  explicit SongProgress(const char* label);
  // Follows the render that `request` (or the song phase of `plan`) asks for.
  void follow(app::SongRequest& request);
  void follow(app::StartupPlan& plan);
  // Ends the progress line (once).
  void stop();
  ~SongProgress() { stop(); }
  SongProgress(const SongProgress&) = delete;
  SongProgress& operator=(const SongProgress&) = delete;

  // Wall seconds from construction to the first report of `phase`; -1 if
  // the phase was never reported.
  double began(synth::SongPhase phase) const { return began_[static_cast<int>(phase)]; }
  // Wall seconds of the reverb phase (from its start to its end).
  double reverbSeconds() const { return reverbEnd_ - began(synth::SongPhase::Reverb); }
  // CPU seconds of the reverb's thread (the render's calling thread) over
  // the reverb phase: on a busy machine the steadier figure.
  double reverbCpuSeconds() const { return reverbCpuEnd_ - reverbCpuStart_; }

 private:
  static void observe(synth::SongPhase phase, float fraction, void* context);

  const char* label_;
  bool tty_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double began_[4] = {-1, -1, -1, -1};
  double reverbEnd_ = -1;
  double reverbCpuStart_ = 0, reverbCpuEnd_ = 0;
  int shown_ = -1;  // percent last drawn
};

}  // namespace demotool
