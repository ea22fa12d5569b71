// demotool frame and storyboard: pictures of the show at chosen timeline times.
//
//   frame --beat T [--size WxH] [--stage scene|lens|composite|grade|final] --out FILE.png
//       Renders the frame at timeline time T (beats) and writes the picture as
//       it stands after the chosen stage (default final, the picture on the
//       screen). Size defaults to the show's 1280x720.
//   storyboard --out FILE.png [--every BEATS] [--size WxH]
//       A contact sheet of final frames at 0, BEATS, 2 BEATS, ... below the end
//       (default every 8 beats), eight to a row, each --size large (default
//       320x180) and labelled with its beat, scene number and scene kind.
//
// Stages and the uniform history that gives each frame are described in
// tools/frame_render.cpp.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "content/show_record.h"
#include "tools/demotool.h"
#include "tools/frame_render.h"
#include "tools/support/contact_sheet.h"

namespace {

using framerender::Picture;
using framerender::Renderer;

// ---------------------------------------------------------------------------
// Commands

int runFrame(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"beat", "size", "stage", "out"})) return demotool::fail(options.error());
  if (!options.has("beat")) return demotool::fail("frame needs --beat T");
  if (!options.has("out")) return demotool::fail("frame needs --out FILE.png");
  const float beat = float(options.number("beat", 0));
  int width = 1280, height = 720;
  if (!options.size("size", width, height) || !options.ok()) return demotool::fail(options.error());
  if (!std::isfinite(beat) || beat < 0)
    return demotool::fail("--beat must be a number from 0 to below " + demotool::shortNumber(showrecord::kEndBeat));
  if (beat >= showrecord::kEndBeat) {
    char message[96];
    std::snprintf(message, sizeof message, "beat %.9g is at or after the end of the show (%g)", beat,
                  double(showrecord::kEndBeat));
    return demotool::fail(message);
  }
  const framerender::StageDesc* stage = framerender::findStage(options.get("stage", "final"));
  if (!stage) return demotool::fail("--stage must be scene, lens, composite, grade or final");

  std::string error;
  if (!demotool::checkOutput(options.get("out"), &error)) return demotool::fail(error);
  Renderer renderer(width, height);
  const Picture picture = renderer.render(beat, *stage);
  if (!demotool::writePng(options.get("out"), picture, &error)) return demotool::fail(error);
  return 0;
}

int runStoryboard(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"out", "every", "size"})) return demotool::fail(options.error());
  if (!options.has("out")) return demotool::fail("storyboard needs --out FILE.png");
  const double every = options.number("every", 8);
  int width = 320, height = 180;
  if (!options.size("size", width, height) || !options.ok()) return demotool::fail(options.error());
  if (!std::isfinite(every) || every <= 0) return demotool::fail("--every must be a positive number of beats");

  // Frame times in beats: multiples of `every` below the end of the show.
  constexpr double kMaxFrames = 4096;
  if (double(showrecord::kEndBeat) / every > kMaxFrames)
    return demotool::fail("--every is too small: the storyboard would have more than 4096 frames");
  std::vector<float> beats;
  for (long n = 0;; ++n) {
    const float t = float(double(n) * every);
    if (t >= showrecord::kEndBeat) break;
    beats.push_back(t);
  }
  constexpr int kColumns = 8;
  demotool::ContactSheet sheet(beats.size(), kColumns, width, height);
  if (sheet.pixels() > (1L << 26)) return demotool::fail("storyboard would be too large; raise --every or lower --size");
  std::string error;
  if (!demotool::checkOutput(options.get("out"), &error)) return demotool::fail(error);
  const bool progress = isatty(2);

  Renderer renderer(width, height);
  for (size_t i = 0; i < beats.size(); ++i) {
    if (progress) std::fprintf(stderr, "\rstoryboard: frame %zu of %zu", i + 1, beats.size());
    int scene = 0;
    Picture frame = renderer.render(beats[i], framerender::finalStage(), &scene);
    char label[64];
    std::snprintf(label, sizeof label, "B%g S%d %s", double(beats[i]), scene, framerender::sceneKind(scene).c_str());
    sheet.place(i, std::move(frame), label);
  }
  if (progress) std::fprintf(stderr, "\n");
  if (!demotool::writePng(options.get("out"), sheet.image(), &error)) return demotool::fail(error);
  return 0;
}

const demotool::Command frameReg{"frame",
                                 "frame --beat T [--size WxH] [--stage scene|lens|composite|grade|final] --out FILE.png",
                                 &runFrame};
const demotool::Command storyboardReg{"storyboard", "storyboard --out FILE.png [--every BEATS] [--size WxH]",
                                      &runStoryboard};

}  // namespace
