// The 16 programs build on Mesa and pass the reference validator; the wrap
// modes of per-frame and precalculated targets behave as the chain relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "content/graph.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/program_rebuild.h"
#include "player/programs.h"
#include "tests/gl/gl_env.h"

namespace {

std::string sourceOf(int k) {
  std::string s(size_t(programs::programSourceLength(k)) + 1, '\0');
  programs::programSource(k, s.data(), int(s.size()));
  s.resize(s.size() - 1);
  return s;
}

TEST(Programs, EveryProgramCompilesAndLinksOnMesa) {
  testgl::ensureContext();
  programs::buildPrograms();
  for (int k = 0; k < kProgramCount; ++k) {
    const GLuint p = programs::programName(k);
    ASSERT_NE(p, 0u) << "program " << k;
    GLint linked = 0;
    GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(p, GL_LINK_STATUS, &linked);
    char log[4096] = {};
    GL_PROC(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)(p, sizeof log, nullptr, log);
    EXPECT_EQ(linked, GL_TRUE) << "program " << k << ":\n" << log;
  }
}

// The dev-mode reload: all programs or none. A broken fragment fails every
// program that uses it, with its log, and the running programs stay.
TEST(Programs, RebuildIsAllOrNothing) {
  testgl::ensureContext();
  programs::buildPrograms();
  GLuint before[kProgramCount];
  for (int k = 0; k < kProgramCount; ++k) before[k] = programs::programName(k);

  std::vector<const char*> table(StringTable.begin(), StringTable.end());
  table[19] = "void main(){ this does not compile }\n";  // the grade: program 11 only
  const std::vector<programs::BuildFailure> failures = programs::rebuildPrograms(table.data());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].program, 11);
  EXPECT_FALSE(failures[0].log.empty());
  for (int k = 0; k < kProgramCount; ++k) EXPECT_EQ(programs::programName(k), before[k]) << "program " << k;

  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(0);  // a current program is deleted only once released
  EXPECT_TRUE(programs::rebuildPrograms(StringTable.data()).empty());
  for (int k = 0; k < kProgramCount; ++k) {
    EXPECT_NE(programs::programName(k), before[k]) << "program " << k;
    EXPECT_EQ(GL_PROC(PFNGLISPROGRAMPROC, glIsProgram)(before[k]), GL_FALSE) << "old program " << k << " kept";
  }
}

TEST(Programs, EveryProgramPassesTheValidator) {
  const std::string validator = GLSLANG_VALIDATOR;
  if (validator.empty() || validator.find("NOTFOUND") != std::string::npos) GTEST_SKIP() << "no glslangValidator";
  for (int k = 0; k < kProgramCount; ++k) {
    const std::string path = ::testing::TempDir() + "program" + std::to_string(k) + ".frag";
    std::ofstream(path) << sourceOf(k);
    const std::string command = validator + " -S frag " + path + " > " + path + ".log 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream logFile(path + ".log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << "program " << k << ":\n" << log;
  }
}

TEST(Programs, SourcesAreTheFragmentsJoinedAndStartWithTheVersionLine) {
  for (int k = 0; k < kProgramCount; ++k) {
    const std::string s = sourceOf(k);
    EXPECT_EQ(s.rfind("#version 410\n", 0), 0u) << "program " << k;
    EXPECT_EQ(s.substr(s.size() - 2), "\n\n") << "program " << k;
  }
  // Every fragment ends with a blank line; the header is shared by eight programs.
  for (int e = 0; e < kStringCount; ++e) {
    const std::string s = StringTable[e];
    if (s.empty() || s.size() <= 2 || e == 24) continue;
    if (s.find('\n') == std::string::npos) continue;  // uniform names
    EXPECT_EQ(s.substr(s.size() - 2), "\n\n") << "entry " << e;
  }
  int withHeader = 0;
  for (int slot = 0; slot < kFragmentSlots; ++slot) withHeader += FragmentListEntries[slot] == 0;
  EXPECT_EQ(withHeader, 8);
}

// Samples texture `tex` at `uv` through a tiny program, into a 1x1 float target.
std::vector<float> sample(GLuint tex, float u, float v) {
  static GLuint program = 0, fbo = 0, target = 0;
  if (!program) {
    const char* src =
        "#version 410\nuniform sampler2D V[1];uniform vec2 P;out vec4 o;void main(){o=texture(V[0],P);}\n";
    program = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(GL_FRAGMENT_SHADER, 1, &src);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &fbo);
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, fbo);
    GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                   GL_TEXTURE_2D, target, 0);
  }
  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, fbo);
  const GLenum buffer = GL_COLOR_ATTACHMENT0;
  GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(1, &buffer);
  glViewport(0, 0, 1, 1);
  GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  GL_PROC(PFNGLUNIFORM1IPROC, glUniform1i)(GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, "V[0]"), 0);
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, "P"), u, v);
  glRecti(-1, -1, 1, 1);
  std::vector<float> out(4);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, out.data());
  return out;
}

TEST(RenderTargets, PerFrameTargetsClampToAZeroBorderAndPrecalculatedOnesRepeat) {
  testgl::ensureContext();
  passes::createRenderTargets(8, 4);  // small screen: target 3 is 8x4
  // Fill texture 8 (target 3, per frame) and texture 0 (target 0, precalculated)
  // with a ramp: texel (x, y) = x + 10 y in every channel.
  std::vector<float> texels(8 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 4; ++c) texels[size_t((y * 8 + x) * 4 + c)] = float(1 + x + 10 * y);
  for (int n : {0, 8}) {
    glBindTexture(GL_TEXTURE_2D, passes::textureName(n));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 8, 4, GL_RGBA, GL_FLOAT, texels.data());
  }
  const GLuint perFrame = passes::textureName(8), precalculated = passes::textureName(0);
  // Beyond the right edge at the centre of row 1: half of texel (7, 1).
  EXPECT_NEAR(sample(perFrame, 50.0f, 1.5f / 4)[0], 0.5f * (1 + 7 + 10), 1e-4f);
  // Beyond a corner: a quarter of the corner texel (7, 3).
  EXPECT_NEAR(sample(perFrame, 50.0f, 50.0f)[3], 0.25f * (1 + 7 + 30), 1e-4f);
  // Beyond the bottom edge at a texel centre: half of texel (2, 0).
  EXPECT_NEAR(sample(perFrame, 2.5f / 8, -9.0f)[1], 0.5f * (1 + 2), 1e-4f);
  // The precalculated texture repeats: one period further reads the same texel.
  EXPECT_NEAR(sample(precalculated, 1.0f + 2.5f / 8, 3.0f + 1.5f / 4)[0], 1 + 2 + 10, 1e-4f);
  // Restore the 1280x720 targets other tests may expect.
  passes::createRenderTargets(1280, 720);
}

}  // namespace
