// demotool textures: runs the three precalculation passes (lens dirt, texture
// generator, text) through the player's own pass code and writes every
// precalculated texture as PNG, with the time each pass took.
//
// Files and display mapping (each channel mapped linearly from the range
// below to 0..255 and clamped; the ranges cover what the generator produces):
//   lens_dirt.png            rgb x 4 (the dirt is dim: uncovered pixels sit near
//                            (.01, .005, .03), the brightest shapes near .25)
//   map<k>_rgb.png, map<k>_a.png  material map k = output Z[k], channels as below
//   text_page<k>.png         page k (channel k of the text texture), white text
// Lens dirt and material maps are written with texture row 0 at the bottom (as
// GL shows them); the text pages with texture row 0 at the top, which is how
// the in-scene screen shows them. Ranges and min/max per channel are printed.
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/startup.h"
#include "content/show_record.h"
#include "platform/headless/headless.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/player.h"
#include "player/programs.h"
#include "player/show.h"
#include "player/timeline.h"
#include "tools/demotool.h"
#include "tools/support/gl_read.h"

namespace {

struct ChannelRange {
  float lo, hi;
};

// Display ranges of the four channels of each material map.
constexpr ChannelRange kMapRanges[6][4] = {
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}},                 // fbm x, warped fbm y, smooth fbm z, blend w
    {{0, 25}, {0, 25.136f}, {0, 1}, {0, 1}},          // 25 x squared distance, phase, cell random, height mask
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}},                 // drop trail, drop random, drop strength, haze noise
    {{0, 1}, {0, 1}, {0, 1}, {-.012f, .012f}},        // brick colour rgb, relief height
    {{0, .12f}, {0, 1}, {0, 1}, {-.015f, .015f}},     // paving grey, wetness, (unused), relief height
    {{-.05f, .15f}, {0, .15f}, {0, .3f}, {-.012f, .012f}},  // hue, value, material parameter, relief height
};

struct Image {
  int width = 0, height = 0;
  std::vector<float> rgba;  // bottom row first
};

Image readAttachment(int target, int attachment) {
  const passes::Size size = passes::currentTargetSize(target);
  return {size.width, size.height,
          demotool::readRgba(passes::framebufferName(target), attachment, size.width, size.height)};
}

uint8_t toByte(float v, ChannelRange r) {
  const float t = std::clamp((v - r.lo) / (r.hi - r.lo), 0.0f, 1.0f);
  return uint8_t(t * 255.0f + .5f);
}

// Writes `channels` (indices into rgba, 1 or 3 of them) as a grey or RGB PNG.
bool writeChannels(const std::string& path, const Image& image, const std::vector<int>& channels,
                   const ChannelRange* ranges, bool topRowFirst, std::string* error) {
  const int out = channels.size() == 1 ? 3 : int(channels.size());
  std::vector<uint8_t> pixels(size_t(image.width) * size_t(image.height) * size_t(out));
  for (int y = 0; y < image.height; ++y) {
    const int sourceRow = topRowFirst ? y : image.height - 1 - y;
    for (int x = 0; x < image.width; ++x) {
      const float* texel = &image.rgba[(size_t(sourceRow) * size_t(image.width) + size_t(x)) * 4];
      uint8_t* p = &pixels[(size_t(y) * size_t(image.width) + size_t(x)) * size_t(out)];
      for (int c = 0; c < out; ++c) {
        const int channel = channels[channels.size() == 1 ? 0 : size_t(c)];
        p[c] = toByte(texel[channel], ranges[channel]);
      }
    }
  }
  return demotool::writePng(path, image.width, image.height, out, pixels.data(), error);
}

void printRanges(const std::string& name, const Image& image) {
  float lo[4], hi[4];
  for (int c = 0; c < 4; ++c) lo[c] = hi[c] = image.rgba[size_t(c)];
  for (size_t k = 0; k < image.rgba.size(); ++k) {
    lo[k % 4] = std::min(lo[k % 4], image.rgba[k]);
    hi[k % 4] = std::max(hi[k % 4], image.rgba[k]);
  }
  std::printf("%s %dx%d", name.c_str(), image.width, image.height);
  for (int c = 0; c < 4; ++c) std::printf(" %c:[%.9g, %.9g]", "xyzw"[c], double(lo[c]), double(hi[c]));
  std::printf("\n");
}

int run(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.onlyKnown({"out", "size"})) return demotool::fail(options.error());
  if (!options.has("out")) return demotool::fail("textures needs --out DIR");
  int width = 1280, height = 720;
  if (!options.size("size", width, height)) return demotool::fail(options.error());
  const std::string dir = options.get("out");
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 && ::mkdir(dir.c_str(), 0777) != 0)
    return demotool::fail("cannot create directory " + dir + ": " + std::strerror(errno));
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return demotool::fail(dir + " is not a folder");
  std::string error;
  if (!demotool::checkOutput(dir + "/lens_dirt.png", &error)) return demotool::fail(error);

  headless::setScreenSize(width, height);
  app::startUp({.first = app::Phase::Display, .last = app::Phase::Targets, .wait = false});
  timeline::SceneState state;
  const int scene = show::precalculationScene(state);

  // The passes of the scene's list that only the precalculation step runs
  // draw the precalculated targets; each runs exactly as in that step, timed
  // to its completion.
  const bool progress = ::isatty(2) != 0;
  const int offset = timeline::passListOffset(scene);
  for (int k = 0; k < passes::listLength(offset); ++k) {
    const int pass = passes::listPass(offset, k);
    if (!passes::passRuns(pass, passes::Rule::Precalculation) || passes::passRuns(pass, passes::Rule::Frame)) continue;
    const int target = player::tables().passes[pass].targetPlus1 - 1;
    const char* name = showrecord::kProgramNames[player::tables().passes[pass].program];
    if (progress) std::fprintf(stderr, "drawing pass %d (%s)...\n", pass, name);
    gl::core11.finish();
    const auto start = std::chrono::steady_clock::now();
    passes::runPass(pass, passes::Rule::Precalculation, 0.0f, state);
    gl::core11.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const passes::Size size = passes::currentTargetSize(target);
    std::printf("pass %d (%s) %dx%d: %.17g s\n", pass, name, size.width, size.height, seconds);
  }

  const ChannelRange dirtRange[4] = {{0, .25f}, {0, .25f}, {0, .25f}, {0, 2}};
  const Image dirt = readAttachment(0, 0);
  printRanges("lens_dirt", dirt);
  if (!writeChannels(dir + "/lens_dirt.png", dirt, {0, 1, 2}, dirtRange, false, &error)) return demotool::fail(error);

  for (int k = 0; k < 6; ++k) {
    const Image map = readAttachment(1, k);
    const std::string name = "map" + std::to_string(k);
    printRanges(name, map);
    if (!writeChannels(dir + "/" + name + "_rgb.png", map, {0, 1, 2}, kMapRanges[k], false, &error) ||
        !writeChannels(dir + "/" + name + "_a.png", map, {3}, kMapRanges[k], false, &error))
      return demotool::fail(error);
  }

  const Image text = readAttachment(2, 0);
  const ChannelRange unit[4] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) {
    if (!writeChannels(dir + "/text_page" + std::to_string(k) + ".png", text, {k}, unit, true, &error))
      return demotool::fail(error);
  }
  std::printf("wrote %s: lens_dirt.png, map0..5_rgb.png, map0..5_a.png, text_page0..3.png\n", dir.c_str());
  return 0;
}

const demotool::Command reg{"textures", "textures --out DIR [--size WxH]", &run};

}  // namespace
