/*
 * Turns the scene tables into fragment programs and renders them offscreen into float images that
 * tests read back. `sceneSource` joins a program's fragments. `SceneRig` compiles them, keeps a
 * set of five material-map textures, and uploads its stored uniforms and camera on each `render`.
 * `rayDirection` repeats the camera math on the host, so tests can predict each pixel's ray. Maps
 * are either textures the rig owns (constant `kNeutralMaps` texels) or textures from a
 * process-wide cache shared by every rig; `ownMaps_` tells which, and decides who deletes them.
 */
#include "tests/gl/scenes_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "content/graph.h"
#include "player/gl.h"
#include "tests/gl/gl_env.h"
#include "tools/demotool.h"

namespace scenes {
namespace {

// Scene values outside the enum fall back to the ring program.
int programIndex(Scene scene) {
  switch (scene) {
    case Scene::Ring: return 3;
    case Scene::Tunnel: return 13;
    case Scene::City: return 15;
  }
  return 3;
}

// The camera matrix exactly as the timeline builds it: rotation columns in
// m0..m11, position in m12..m14.
std::array<float, 16> cameraMatrix(const Camera& cam) {
  // Each cosine is taken as sin(angle + half) rather than std::cos, and yaw enters negated,
  // matching the matrix the comment above describes.
  const float half = 1.5707964f;
  float s0 = std::sin(cam.rotation[0]), c0 = std::sin(cam.rotation[0] + half);
  float s1 = std::sin(-cam.rotation[1]), c1 = std::sin(-cam.rotation[1] + half);
  float s2 = std::sin(cam.rotation[2]), c2 = std::sin(cam.rotation[2] + half);
  return {c2 * c1 - s1 * (s2 * s0), s2 * c1 + s1 * (c2 * s0), -(s1 * c0), 0,
          -(s2 * c0),               c2 * c0,                  s0,         0,
          c2 * s1 + c1 * (s2 * s0), s2 * s1 - c1 * (c2 * s0), c1 * c0,    0,
          cam.position[0],          cam.position[1],          cam.position[2], 1};
}

// Half extents of the image plane at depth 1: vertical tan(fov), horizontal scaled by aspect. For
// 64 x 40 at fov .3, tan ≈ .309 gives (.495, .309).
std::array<float, 2> aperture(const Camera& cam, int width, int height) {
  float t = std::tan(cam.fov);
  return {float(width) / float(height) * t, t};
}

// Neutral material maps: mid values, and ripple cells whose distance channel
// (2 or more) switches the rain rings off, so renders do not depend on the
// texture generator.
const std::array<float, 4> kNeutralMaps[5] = {
    {.5f, .5f, .5f, .5f}, {3, 0, 0, .5f}, {.5f, .3f, .2f, 0}, {.3f, .5f, 0, 0}, {.5f, .5f, .5f, 0}};

}  // namespace

std::array<float, 3> rayDirection(const Camera& cam, int x, int y, int width, int height) {
  auto m = cameraMatrix(cam);
  auto a = aperture(cam, width, height);
  // Pixel centres map into -1..1 and then onto the plane at z = 1; x = 0 of width 64 gives 2 * .5
  // / 64 - 1 ≈ -.984.
  float q[3] = {a[0] * (2 * (x + .5f) / width - 1), a[1] * (2 * (y + .5f) / height - 1), 1};
  std::array<float, 3> d{};
  // Component k is the dot product of q with matrix column k (m[4k..4k+2]); the position column is
  // not used, since only a direction is wanted.
  for (int k = 0; k < 3; ++k) d[k] = q[0] * m[4 * k] + q[1] * m[4 * k + 1] + q[2] * m[4 * k + 2];
  float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (float& c : d) c /= l;
  return d;
}

// Only the last fragment is swapped for the probe; every earlier fragment is kept, so the probe
// can call the scene's functions.
std::string sceneSource(Scene scene, const std::string& probeMain) {
  const ProgramDesc& desc = ProgramDescs[programIndex(scene)];
  std::string source;
  for (int k = 0; k < desc.fragmentCount; ++k) {
    bool last = k == desc.fragmentCount - 1;
    if (last && !probeMain.empty())
      source += probeMain + "\n";
    else
      source += StringTable[FragmentListEntries[desc.firstSlot + k]];
  }
  return source;
}

// The context must exist before any GL call. A failed link is recorded as a non-fatal test
// failure, and the rig stays usable as an object.
SceneRig::SceneRig(Scene scene, const std::string& probeMain) {
  testgl::ensureContext();
  std::string source = sceneSource(scene, probeMain);
  const char* text = source.c_str();
  program_ = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(GL_FRAGMENT_SHADER, 1, &text);
  GLint linked = 0;
  GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[4096] = {};
    GL_PROC(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)(program_, sizeof log, nullptr, log);
    ADD_FAILURE() << "scene program does not build:\n" << log;
  }
  // ownMaps_ starts false, so this one call creates all five textures and fills the other four
  // with neutral values.
  setMap(0, kNeutralMaps[0]);
}

SceneRig::~SceneRig() {
  // Generated maps belong to the static cache and are left alone here.
  if (ownMaps_) glDeleteTextures(5, maps_);
  GL_PROC(PFNGLDELETEPROGRAMPROC, glDeleteProgram)(program_);
}

void SceneRig::setMap(int k, std::array<float, 4> value) {
  // ownMaps_ is set before the nested calls, so those calls skip this block instead of recursing
  // into it again.
  if (!ownMaps_) {
    // Back from the generated maps (or first use): start from the neutral set.
    ownMaps_ = true;
    gl::core11.genTextures(5, maps_);
    for (int j = 0; j < 5; ++j)
      if (j != k) setMap(j, kNeutralMaps[j]);
  }
  gl::core11.bindTexture(GL_TEXTURE_2D, maps_[k]);
  // A 1 x 1 texel with linear filtering samples to the same constant at every coordinate.
  gl::core11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, value.data());
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The cache lives for the whole process, keyed by size; later rigs of the same size reuse its
// textures without drawing again.
void SceneRig::useGeneratedMaps(int size) {
  // The generator runs once per size for the whole test binary: it is slow on
  // a software rasteriser.
  static std::map<int, std::array<GLuint, 6>> generated;
  auto found = generated.find(size);
  if (found == generated.end()) {
    std::array<GLuint, 6> textures{};
    gl::core11.genTextures(6, textures.data());
    GLuint fbo = 0;
    GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &fbo);
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, fbo);
    GLenum buffers[6];
    for (int k = 0; k < 6; ++k) {
      gl::core11.bindTexture(GL_TEXTURE_2D, textures[k]);
      gl::core11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, nullptr);
      gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + k,
                                                                     GL_TEXTURE_2D, textures[k], 0);
      buffers[k] = GL_COLOR_ATTACHMENT0 + k;
    }
    // Program 1 writes six outputs in one full-screen draw, one per colour attachment.
    GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(6, buffers);
    const ProgramDesc& desc = ProgramDescs[1];
    std::string source;
    for (int k = 0; k < desc.fragmentCount; ++k) source += StringTable[FragmentListEntries[desc.firstSlot + k]];
    const char* text = source.c_str();
    GLuint program = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(GL_FRAGMENT_SHADER, 1, &text);
    GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
    GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(
        GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, "Y"), float(size), float(size));
    gl::core11.viewport(0, 0, size, size);
    gl::core11.recti(-1, -1, 1, 1);
    gl::core11.finish();
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    found = generated.emplace(size, textures).first;
  }
  // Owned constant maps are freed before being replaced by shared handles; a later setMap then
  // makes a fresh owned set.
  if (ownMaps_) glDeleteTextures(5, maps_);
  ownMaps_ = false;
  // Generator output 2 is not bound to any map slot.
  const int outputs[5] = {0, 1, 3, 4, 5};
  for (int k = 0; k < 5; ++k) maps_[k] = found->second[outputs[k]];
}

// Each call makes its own target and framebuffer and deletes both before returning, so renders of
// different sizes do not interfere.
Image SceneRig::render(const Camera& cam, int width, int height) {
  GLuint target = 0, fbo = 0;
  gl::core11.genTextures(1, &target);
  gl::core11.bindTexture(GL_TEXTURE_2D, target);
  gl::core11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &fbo);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, fbo);
  GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                 GL_TEXTURE_2D, target, 0);
  GLenum buffer = GL_COLOR_ATTACHMENT0;
  GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(1, &buffer);
  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program_);
  auto loc = [&](const std::string& name) {
    return GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program_, name.c_str());
  };
  gl::core11.viewport(0, 0, width, height);
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(loc("Y"), float(width), float(height));
  GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(loc("aI"), time_);
  // Map k goes to texture unit k and sampler V[k].
  for (int k = 0; k < 5; ++k) {
    GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE0 + k);
    gl::core11.bindTexture(GL_TEXTURE_2D, maps_[k]);
    GL_PROC(PFNGLUNIFORM1IPROC, glUniform1i)(loc("V[" + std::to_string(k) + "]"), k);
  }
  GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE0);
  // Every scene uniform starts at 0 in a fresh program, as in the player.
  for (const char* name : {"AP", "AT", "AH", "AM", "AK", "AR", "AS", "AQ"})
    GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(loc(name), 0.f);
  // Stored values go after the zero defaults, so they override them; they persist across renders
  // until changed.
  for (const auto& [name, value] : floats_) GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(loc(name), value);
  for (const auto& [name, v] : vec4s_) GL_PROC(PFNGLUNIFORM4FVPROC, glUniform4fv)(loc(name), 1, v.data());
  auto m = cameraMatrix(cam);
  GL_PROC(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)(loc("uV"), 1, GL_FALSE, m.data());
  auto a = aperture(cam, width, height);
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(loc("aZ"), a[0], a[1]);
  // One rectangle over the whole viewport runs the program once per pixel.
  gl::core11.recti(-1, -1, 1, 1);

  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t(width) * height * 4);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Rows come back bottom first, matching Image's layout.
  gl::core11.readPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, image.rgba.data());
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
  GL_PROC(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)(1, &fbo);
  glDeleteTextures(1, &target);
  return image;
}

// Without SCENES_PNG_DIR set, nothing is converted or written.
void maybeWritePng(const Image& image, const std::string& name) {
  const char* dir = std::getenv("SCENES_PNG_DIR");
  if (!dir) return;
  std::vector<uint8_t> pixels(size_t(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // The source row is flipped because Image stores the bottom row first while the PNG is
        // written top row first; negative values clamp to 0.
        float v = std::max(0.f, image.at(x, image.height - 1 - y)[c]);
        v = v / (1 + v);  // Reinhard, then gamma, only for looking at the picture
        // For v = 1: Reinhard gives .5, and .5^(1/2.2) ≈ .73, which scales to 186.
        pixels[(size_t(y) * image.width + x) * 3 + c] = uint8_t(std::lround(255 * std::pow(v, 1 / 2.2f)));
      }
  demotool::writePng(std::string(dir) + "/" + name + ".png", image.width, image.height, 3, pixels.data());
}

}  // namespace scenes
