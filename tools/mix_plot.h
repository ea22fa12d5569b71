// mix_plot.h: the mix report's picture: momentary loudness above and the
// third-octave band levels per beat below, over the song's beats, with the
// scene starts marked; axes, ticks, a legend and a colour scale, drawn with
// cairo.
#pragma once
#include <string>
#include <vector>

#include "tools/mix_analysis.h"

namespace mix {

struct PlotData {
  double beats = 0;                   // the song's length in beats
  std::vector<double> momentary;      // LUFS at the end of each step
  double momentaryStepBeats = 0;      // the step, in beats
  double targetLufs = -14;            // marked on the loudness panel
  const TickBands* bands = nullptr;   // the third octaves are its first bands
  int ticksPerBeat = 8;
  std::vector<double> sceneStarts;    // in beats
};

// Writes the plot as a PNG; false with a one-line message.
bool writePlot(const std::string& path, const PlotData& data, std::string* error);

}  // namespace mix
