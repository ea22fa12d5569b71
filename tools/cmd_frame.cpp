// demotool frame and storyboard: pictures of the show at chosen timeline times.
//
//   frame --beat T [--size WxH] [--stage scene|lens|composite|grade|final] --out FILE.png
//       Renders the frame at timeline time T (beats) and writes the picture as
//       it stands after the chosen stage (default final, the picture on the
//       screen). Size defaults to the show's 1280x720.
//   storyboard --out FILE.png [--every BEATS] [--size WxH]
//       A contact sheet of final frames at 0, BEATS, 2 BEATS, ... below 560
//       (default every 8 beats), eight to a row, each --size large (default
//       320x180) and labelled with its beat, scene number and scene kind.
//
// Stages and where they are read: scene = render target 3 after the scene
// pass; lens = target 4 after the lens (or copy) pass; composite = target 3
// after the bloom composite; grade = target 4 after the grade; final = the
// window after the anti-aliasing pass. The first three hold linear, unbounded
// colour and are written through the grade's tone curve and encoding (with no
// fade or slide) so that they can be looked at; the last two are written as
// they are. The distance channel is not written.
//
// Uniform history: in the show a track uniform that the current scene does not
// animate keeps, per program, the value the last scene animating it uploaded.
// To give the same picture without playing the whole show, every scene before
// the rendered one is evaluated at the last float time before its end and its
// track uniforms are uploaded to the programs of its pass list, in timeline
// order, after the precalculation step.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "content/passes.h"
#include "content/strings.h"
#include "content/timeline_data.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/platform.h"
#include "player/programs.h"
#include "player/show.h"
#include "player/timeline.h"
#include "player/uniform_history.h"
#include "synth/synth.h"
#include "tools/demotool.h"

namespace {

// ---------------------------------------------------------------------------
// Stages

struct StageDesc {
  const char* name;
  int listPosition;  // 1-based position in a pass list of the pass that ends the stage
  bool linear;       // linear colour, shown through the tone curve
};

// Every pass list has the same shape: three precalculation passes, the scene,
// the lens (or copy), 20 bloom passes, the composite, the grade, the window.
constexpr StageDesc kStages[] = {
    {"scene", 4, true}, {"lens", 5, true}, {"composite", 26, true}, {"grade", 27, false}, {"final", 28, false},
};

const StageDesc* findStage(const std::string& name) {
  for (const StageDesc& s : kStages)
    if (name == s.name) return &s;
  return nullptr;
}

// The scene's kind in capitals (the label font has no lower case).
std::string sceneKind(int scene) {
  std::string kind = app::sceneKind(scene);
  for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kind;
}

// The grade's tone curve and encoding without fades: fitted filmic curve,
// clamped, then 1.055 t^.417 - .055, never negative.
float toneEncode(float k) {
  k = std::max(k, 0.0f);
  const float t = std::clamp(k * (2.51f * k + .03f) / (k * (2.43f * k + .59f) + .14f), 0.0f, 1.0f);
  return std::max(1.055f * std::pow(t, .417f) - .055f, 0.0f);
}

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + .5f); }

// An 8-bit RGB picture, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Picture(int w, int h, uint8_t fill = 0) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, fill) {}
  uint8_t* at(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// ---------------------------------------------------------------------------
// Rendering

// The show after its precalculation step, rendering frames in timeline order.
class Renderer {
 public:
  Renderer(int width, int height) : width_(width), height_(height) {
    demotool::openGl(width, height);
    // Track evaluation after the song render runs with this control word.
    synth::setFpuDefaultState();
    show::prepareGraphics();
  }

  // Renders timeline time t (< 560) up to
  // the end of `stage` and returns the picture, display-encoded.
  Picture render(float t, const StageDesc& stage, int* sceneOut = nullptr) {
    int scene = 0;
    float local = 0;
    timeline::selectScene(t, scene, local);
    // The uniforms that playing up to this scene would have left in each program.
    uniform_history::restoreUniformHistory(scene, width_, height_);
    timeline::evaluateScene(scene, local, width_, height_);
    const int offset = timeline::passListOffset(scene);
    int lastPass = -1;
    for (int k = 1; k <= stage.listPosition; ++k) {
      const int pass = PassListStorage[offset + k];
      if (!passes::passRuns(pass, passes::Rule::Frame)) continue;
      passes::runPass(pass, passes::Rule::Frame, t, scene);
      lastPass = pass;
    }
    if (sceneOut) *sceneOut = scene;
    return readBack(PassDescs[lastPass].targetPlus1 - 1, stage.linear);
  }

 private:
  Picture readBack(int target, bool linear) {
    const passes::Size size = passes::currentTargetSize(target);
    std::vector<float> rgba(size_t(size.width) * size_t(size.height) * 4);
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, passes::framebufferName(target));
    if (target >= 0) glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl::core11.finish();
    gl::core11.readPixels(0, 0, size.width, size.height, GL_RGBA, GL_FLOAT, rgba.data());
    Picture picture(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        const float* p = &rgba[(size_t(size.height - 1 - y) * size_t(size.width) + size_t(x)) * 4];
        uint8_t* q = picture.at(x, y);
        for (int c = 0; c < 3; ++c) q[c] = toByte(linear ? toneEncode(p[c]) : p[c]);
      }
    return picture;
  }

  int width_, height_;
};

// ---------------------------------------------------------------------------
// Labels: a 3 x 5 bitmap font of the characters the labels use.

struct Glyph {
  char c;
  const char* rows[5];  // '#' lit, '.' dark, top row first
};

constexpr Glyph kFont[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'.', {"...", "...", "...", "...", ".#."}}, {'-', {"...", "...", "###", "...", "..."}},
    {' ', {"...", "...", "...", "...", "..."}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'E', {"###", "#..", "##.", "#..", "###"}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}}, {'N', {"#.#", "###", "###", "#.#", "#.#"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'?', {"##.", "..#", ".#.", "...", ".#."}},
};

const Glyph& glyphFor(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return g;
  return kFont[sizeof kFont / sizeof kFont[0] - 1];  // '?'
}

// Draws `text` at (x, y) (top-left) in white on a black box, each font pixel
// scale x scale picture pixels; clipped to the picture.
void drawLabel(Picture& pic, int x, int y, const std::string& text, int scale) {
  const int advance = 4 * scale;
  const int boxW = int(text.size()) * advance + scale, boxH = 7 * scale;
  auto put = [&](int px, int py, uint8_t v) {
    if (px < 0 || py < 0 || px >= pic.width || py >= pic.height) return;
    uint8_t* q = pic.at(px, py);
    q[0] = q[1] = q[2] = v;
  };
  for (int j = 0; j < boxH; ++j)
    for (int i = 0; i < boxW; ++i) put(x + i, y + j, 0);
  for (size_t n = 0; n < text.size(); ++n) {
    const Glyph& g = glyphFor(text[n]);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        if (g.rows[row][col] != '#') continue;
        for (int j = 0; j < scale; ++j)
          for (int i = 0; i < scale; ++i)
            put(x + scale + int(n) * advance + col * scale + i, y + scale + row * scale + j, 255);
      }
  }
}

// ---------------------------------------------------------------------------
// Commands

bool parseSize(const demotool::Options& options, int& width, int& height) {
  if (!options.has("size")) return true;
  return options.size("size", width, height);
}

// Fails before the (slow) rendering when the output cannot be written.
bool outputWritable(const std::string& path, std::string& error) { return demotool::checkOutput(path, &error); }

int runFrame(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"beat", "size", "stage", "out"})) return demotool::fail(options.error());
  if (!options.has("beat")) return demotool::fail("frame needs --beat T");
  if (!options.has("out")) return demotool::fail("frame needs --out FILE.png");
  const float beat = float(options.number("beat", 0));
  int width = 1280, height = 720;
  if (!parseSize(options, width, height) || !options.ok()) return demotool::fail(options.error());
  if (!std::isfinite(beat) || beat < 0) return demotool::fail("--beat must be a number from 0 to below 560");
  if (beat >= timeline::kEndBeat) {
    char message[96];
    std::snprintf(message, sizeof message, "beat %.9g is at or after the end of the show (560)", beat);
    return demotool::fail(message);
  }
  const StageDesc* stage = findStage(options.get("stage", "final"));
  if (!stage) return demotool::fail("--stage must be scene, lens, composite, grade or final");

  std::string error;
  if (!outputWritable(options.get("out"), error)) return demotool::fail(error);
  Renderer renderer(width, height);
  const Picture picture = renderer.render(beat, *stage);
  if (!demotool::writePng(options.get("out"), picture.width, picture.height, 3, picture.rgb.data(), &error))
    return demotool::fail(error);
  return 0;
}

int runStoryboard(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"out", "every", "size"})) return demotool::fail(options.error());
  if (!options.has("out")) return demotool::fail("storyboard needs --out FILE.png");
  const double every = options.number("every", 8);
  int width = 320, height = 180;
  if (!parseSize(options, width, height) || !options.ok()) return demotool::fail(options.error());
  if (!std::isfinite(every) || every <= 0) return demotool::fail("--every must be a positive number of beats");

  // Frame times in beats: multiples of `every` below the end of the show.
  constexpr double kMaxFrames = 4096;
  if (double(timeline::kEndBeat) / every > kMaxFrames)
    return demotool::fail("--every is too small: the storyboard would have more than 4096 frames");
  std::vector<float> beats;
  for (long n = 0;; ++n) {
    const float t = float(double(n) * every);
    if (t >= timeline::kEndBeat) break;
    beats.push_back(t);
  }
  constexpr int kColumns = 8, kGap = 2;
  const int columns = std::min<int>(kColumns, int(beats.size()));
  const int rows = (int(beats.size()) + columns - 1) / columns;
  const long sheetW = long(columns) * (width + kGap) + kGap, sheetH = long(rows) * (height + kGap) + kGap;
  if (sheetW * sheetH > (1L << 26)) return demotool::fail("storyboard would be too large; raise --every or lower --size");
  std::string error;
  if (!outputWritable(options.get("out"), error)) return demotool::fail(error);
  Picture sheet(int(sheetW), int(sheetH), 40);
  const int scale = std::max(1, height / 90);
  const bool progress = isatty(2);

  Renderer renderer(width, height);
  const StageDesc& finalStage = kStages[4];
  for (size_t i = 0; i < beats.size(); ++i) {
    if (progress) std::fprintf(stderr, "\rstoryboard: frame %zu of %zu", i + 1, beats.size());
    int scene = 0;
    Picture frame = renderer.render(beats[i], finalStage, &scene);
    char label[64];
    std::snprintf(label, sizeof label, "B%g S%d %s", double(beats[i]), scene, sceneKind(scene).c_str());
    drawLabel(frame, 0, 0, label, scale);
    const int ox = kGap + int(i % columns) * (width + kGap), oy = kGap + int(i / columns) * (height + kGap);
    for (int y = 0; y < height; ++y) std::memcpy(sheet.at(ox, oy + y), frame.at(0, y), size_t(width) * 3);
  }
  if (progress) std::fprintf(stderr, "\n");
  if (!demotool::writePng(options.get("out"), sheet.width, sheet.height, 3, sheet.rgb.data(), &error))
    return demotool::fail(error);
  return 0;
}

const demotool::Command frameReg{"frame",
                                 "frame --beat T [--size WxH] [--stage scene|lens|composite|grade|final] --out FILE.png",
                                 &runFrame};
const demotool::Command storyboardReg{"storyboard", "storyboard --out FILE.png [--every BEATS] [--size WxH]",
                                      &runStoryboard};

}  // namespace
