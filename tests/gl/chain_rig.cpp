/*
 * Test helpers that build one chain program from its fragments, upload float images as textures,
 * draw a program into a new float target, read the result back and compare images. draw makes and
 * deletes its own target texture and framebuffer on each call, while callers own the programs and
 * input textures they create.
 */
#include "tests/gl/chain_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/graph.h"
#include "player/gl.h"
#include "tests/gl/gl_env.h"

namespace chain {

// Each float takes the fill channel of its position in the pixel: index 6 is pixel 1, channel 6 %
// 4 = 2, so it gets fill[2].
Image::Image(int w, int h, std::array<float, 4> fill) : width(w), height(h), rgba(size_t(w) * h * 4) {
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = fill[i % 4];
}

unsigned buildProgram(int k) {
  testgl::ensureContext();
  const ProgramDesc& desc = ProgramDescs[k];
  const char* texts[8] = {};
  // The program's fragments are desc.fragmentCount consecutive FragmentListEntries slots starting
  // at desc.firstSlot, each an index into StringTable; glCreateShaderProgramv joins the strings in
  // order into one fragment shader.
  for (int s = 0; s < desc.fragmentCount; ++s) texts[s] = StringTable[FragmentListEntries[desc.firstSlot + s]];
  GLuint program =
      GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(GL_FRAGMENT_SHADER, desc.fragmentCount, texts);
  GLint linked = 0;
  GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
  // A link failure records a non-fatal test failure with the info log and still returns the
  // program name, so the test goes on.
  if (!linked) {
    char log[4096] = {};
    GL_PROC(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)(program, sizeof log, nullptr, log);
    ADD_FAILURE() << "program " << k << " does not build:\n" << log;
  }
  return program;
}

void deleteProgram(unsigned program) { GL_PROC(PFNGLDELETEPROGRAMPROC, glDeleteProgram)(program); }

unsigned makeTexture(const Image& image, Wrap wrap) {
  testgl::ensureContext();
  GLuint t = 0;
  gl::core11.genTextures(1, &t);
  gl::core11.bindTexture(GL_TEXTURE_2D, t);
  gl::core11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, image.width, image.height, 0, GL_RGBA, GL_FLOAT,
                        image.rgba.data());
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // With GL_CLAMP, linear samples past the edge blend toward the border colour; GL_REPEAT wraps to
  // the opposite side.
  const GLint mode = wrap == Wrap::Clamp ? GL_CLAMP : GL_REPEAT;
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
  return t;
}

void deleteTexture(unsigned texture) {
  GLuint t = texture;
  glDeleteTextures(1, &t);
}

Image draw(unsigned program, int width, int height, const std::vector<unsigned>& inputs,
           const std::map<std::string, float>& uniforms, float time, const Camera& camera) {
  auto loc = [&](const char* name) {
    return GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, name);
  };
  // The all-zero target image is also the buffer the result is read back into.
  Image target(width, height);
  const GLuint out = makeTexture(target);
  GLuint fbo = 0;
  GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &fbo);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, fbo);
  GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                                 out, 0);
  const GLenum buffer = GL_COLOR_ATTACHMENT0;
  GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(1, &buffer);
  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
  gl::core11.viewport(0, 0, width, height);
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(loc("Y"), float(width), float(height));
  GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(loc("aI"), time);
  // Input k goes to texture unit k and sampler V[k] is set to k, so the order of inputs decides
  // which sampler sees which texture.
  for (size_t k = 0; k < inputs.size(); ++k) {
    GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GLenum(GL_TEXTURE0 + k));
    gl::core11.bindTexture(GL_TEXTURE_2D, inputs[k]);
    const std::string name = "V[" + std::to_string(k) + "]";
    GL_PROC(PFNGLUNIFORM1IPROC, glUniform1i)(loc(name.c_str()), GLint(k));
  }
  // Map entries are uploaded after Y and aI, so one named aI replaces time; a name the program
  // lacks gives location -1, which GL ignores.
  for (const auto& [name, value] : uniforms) GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(loc(name.c_str()), value);
  GL_PROC(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)(loc("uV"), 1, GL_FALSE, camera.matrix.data());
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(loc("aZ"), camera.aperture[0], camera.aperture[1]);
  gl::core11.recti(-1, -1, 1, 1);
  // Back to unit 0 so that later binds, such as makeTexture's, do not change the last input's
  // unit.
  GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE0);
  testgl::readTexture(out, width, height, target.rgba.data());
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
  GL_PROC(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)(1, &fbo);
  deleteTexture(out);
  return target;
}

float maxDifference(const Image& a, const Image& b) {
  float d = 0;
  // b must hold at least as many floats as a.
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    const float e = std::fabs(a.rgba[i] - b.rgba[i]);
    if (!(e <= d)) d = e;  // a NaN anywhere makes the result NaN
  }
  return d;
}

}  // namespace chain
