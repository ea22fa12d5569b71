// scenes_rig.h: renders the three scene programs (ring, tunnel, city) at small
// sizes for the scene tests.
//
// A SceneRig builds a scene program from its six fragments exactly as the
// player joins them, or with the ray-march main replaced by a probe main that
// calls the scene's functions directly. It owns one RGBA32F target, five
// constant material-map textures bound to V[0..4], and uploads the camera
// (`uV`, `aZ`), `Y`, `aI` and the scene uniforms by name before each draw.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace scenes {

enum class Scene { Ring, Tunnel, City };

// Camera as the timeline gives it: position, rotation angles (pitch, yaw,
// roll) in radians and the half vertical field of view in radians.
struct Camera {
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 3> rotation{0, 0, 0};
  float fov = .25f;
};

struct Image {
  int width = 0, height = 0;
  std::vector<float> rgba;  // bottom row first, 4 floats per pixel
  const float* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// World direction of the ray through the centre of pixel (x, y), computed on
// the host the way the common header's camera ray does.
std::array<float, 3> rayDirection(const Camera& cam, int x, int y, int width, int height);

class SceneRig {
 public:
  // probeMain: GLSL that replaces the ray-march main (empty: the real main).
  explicit SceneRig(Scene scene, const std::string& probeMain = "");
  ~SceneRig();
  SceneRig(const SceneRig&) = delete;
  SceneRig& operator=(const SceneRig&) = delete;

  // A scene uniform (AP, AT, AR, ...) or any float uniform of a probe.
  void set(const std::string& name, float value) { floats_[name] = value; }
  // A vec4 uniform array element of a probe, e.g. "Pq[3]".
  void setVec4(const std::string& name, std::array<float, 4> v) { vec4s_[name] = v; }
  void setTime(float beats) { time_ = beats; }
  // Fills material map k (0..4) with one constant texel value.
  void setMap(int k, std::array<float, 4> value);
  // Replaces the five maps by the texture generator's outputs 0, 1, 3, 4, 5
  // drawn at size x size (generated once per process and size).
  void useGeneratedMaps(int size);

  Image render(const Camera& cam, int width, int height);

 private:
  unsigned program_ = 0;
  unsigned maps_[5] = {};
  bool ownMaps_ = false;  // false while the maps are the shared generated ones
  float time_ = 0;
  std::map<std::string, float> floats_;
  std::map<std::string, std::array<float, 4>> vec4s_;
};

// The full source of a scene program with its main replaced (for validation).
std::string sceneSource(Scene scene, const std::string& probeMain = "");

// Writes an image as PNG through a simple filmic curve when the environment
// variable SCENES_PNG_DIR is set (for looking at renders); otherwise does nothing.
void maybeWritePng(const Image& image, const std::string& name);

}  // namespace scenes
