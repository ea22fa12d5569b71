// scenes_checks.h: image measurements shared by the scene tests.
#pragma once
#include <array>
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

}  // namespace scenes
