// chain_rig.h: draws single programs of the picture chain over small float
// images for the lens, bloom, grade and anti-aliasing tests.
//
// A program is built from its fragments exactly as the player joins them.
// Inputs are RGBA32F textures with bilinear filtering and the per-frame
// targets' GL_CLAMP wrapping (or repeat, for images meant to have no border);
// `draw` binds them to V[0], V[1], ... and uploads Y, aI, the camera (uV, aZ)
// and any float uniform by name, then reads the result back.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace chain {

struct Image {
  int width = 0, height = 0;
  std::vector<float> rgba;  // bottom row first, 4 floats per pixel
  Image() = default;
  Image(int w, int h, std::array<float, 4> fill = {0, 0, 0, 0});
  float* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Camera as uploaded: column-major matrix (identity rotation, position in
// m12..m14) and the aperture pair aZ.
struct Camera {
  std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<float, 2> aperture{.25f, .25f};
};

// Program k (0..15) from its FragmentList run; a build failure fails the test.
unsigned buildProgram(int k);
void deleteProgram(unsigned program);

enum class Wrap { Clamp, Repeat };
unsigned makeTexture(const Image& image, Wrap wrap = Wrap::Clamp);
void deleteTexture(unsigned texture);

// Draws `program` over a width x height RGBA32F target and returns it.
Image draw(unsigned program, int width, int height, const std::vector<unsigned>& inputs,
           const std::map<std::string, float>& uniforms = {}, float time = 0, const Camera& camera = {});

// Maximum absolute difference over all channels of two equal-sized images.
float maxDifference(const Image& a, const Image& b);

}  // namespace chain
