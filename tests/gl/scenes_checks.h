// scenes_checks.h: image measurements shared by the scene tests.
#pragma once
#include <array>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "tests/gl/scenes_rig.h"

namespace scenes {

using Uniforms = std::map<std::string, float>;

// One row of a scene's table: uniforms and time for the picture under test,
// optionally a second set for a reference picture from the same camera, and
// the property that must hold.
struct Case {
  const char* name;
  Uniforms uniforms;
  float time;
  Camera camera;
  Uniforms reference;  // empty: no reference picture
  float referenceTime;
  std::function<void(const Image& image, const Image& reference)> check;
};

// Renders a case (and its reference) and runs its check.
inline void runCase(SceneRig& rig, const Case& c, int width, int height, const std::string& prefix) {
  auto renderWith = [&](const Uniforms& u, float time) {
    for (const auto& [name, value] : u) rig.set(name, value);
    rig.setTime(time);
    return rig.render(c.camera, width, height);
  };
  Image image = renderWith(c.uniforms, c.time);
  Image reference;
  if (!c.reference.empty()) reference = renderWith(c.reference, c.referenceTime);
  maybeWritePng(image, prefix + "_" + c.name);
  if (!c.reference.empty()) maybeWritePng(reference, prefix + "_" + c.name + "_ref");
  c.check(image, reference);
}

inline float luminance(const float* p) { return (p[0] + p[1] + p[2]) / 3; }

inline bool finite(const Image& image) {
  for (float v : image.rgba)
    if (!std::isfinite(v)) return false;
  return true;
}

// Counts pixels for which pred(pixel, x, y) holds.
inline int count(const Image& image, const std::function<bool(const float*, int, int)>& pred) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) n += pred(image.at(x, y), x, y) ? 1 : 0;
  return n;
}

// The emission of a pure emitter seen through linear fog: the march main writes
// mix(emission, background, t / far) with t in w, so the emission is recovered
// from the pixel given the background of its ray.
inline std::array<float, 3> unfog(const float* pixel, const std::array<float, 3>& background, float far) {
  float f = std::min(1.f, std::max(0.f, pixel[3] / far));
  std::array<float, 3> e{};
  for (int k = 0; k < 3; ++k) e[k] = (pixel[k] - background[k] * f) / (1 - f);
  return e;
}

// The sky of the ring and city scenes for a ray direction, computed on the host.
inline std::array<float, 3> skyColour(const std::array<float, 3>& d) {
  auto clamp01 = [](float x) { return std::min(1.f, std::max(0.f, x)); };
  float t = clamp01(std::pow(1 - std::fabs(d[1]), 32.f)) + std::pow(clamp01(d[0]), 4.f) * .5f;
  const float lo[3] = {.006f, .005f, .01f}, hi[3] = {.1f, .32f, .4f};
  return {lo[0] + (hi[0] - lo[0]) * t, lo[1] + (hi[1] - lo[1]) * t, lo[2] + (hi[2] - lo[2]) * t};
}

// Pixels showing a pure emitter of the given colour through linear fog towards
// the sky (ring and city scenes).
inline int emitterPixels(const Image& image, const Camera& cam, float far, std::array<float, 3> colour) {
  return count(image, [&](const float* p, int x, int y) {
    if (p[3] >= far) return false;
    auto e = unfog(p, skyColour(rayDirection(cam, x, y, image.width, image.height)), far);
    for (int k = 0; k < 3; ++k)
      if (std::fabs(e[k] - colour[k]) > .02f * colour[k] + 1e-3f) return false;
    return true;
  });
}

}  // namespace scenes
