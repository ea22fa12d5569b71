// The web edition's programs, translated at build time to GLSL ES 3.00 from the
// same texts, draw the desktop programs' pictures on the same GL (Mesa): what
// the browser shows differently comes from its GL, not from the translation.
// Each translation is linked as the web layer links it, with a vertex shader
// of one full-screen triangle, which the passes' glRecti gives way to, and the
// per-frame targets clamp to the edge as in WebGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/startup.h"
#include "player/gl.h"
#include "player/player.h"
#include "player/programs.h"
#include "player/show.h"
#include "tests/gl/gl_env.h"
#include "tools/support/gl_read.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr const char* kVertex =
    "#version 300 es\n"
    "void main(){gl_Position=vec4(gl_VertexID==1?3.:-1.,gl_VertexID==2?3.:-1.,0.,1.);}\n";

GLuint compileShader(GLenum type, const std::string& text) {
  const GLuint shader = GL_PROC(PFNGLCREATESHADERPROC, glCreateShader)(type);
  const char* source = text.c_str();
  GL_PROC(PFNGLSHADERSOURCEPROC, glShaderSource)(shader, 1, &source, nullptr);
  GL_PROC(PFNGLCOMPILESHADERPROC, glCompileShader)(shader);
  GLint ok = 0;
  GL_PROC(PFNGLGETSHADERIVPROC, glGetShaderiv)(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    GL_PROC(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)(shader, sizeof log, nullptr, log);
    ADD_FAILURE() << "does not compile: " << log;
  }
  return shader;
}

GLuint webProgram(const std::string& fragment) {
  const GLuint program = GL_PROC(PFNGLCREATEPROGRAMPROC, glCreateProgram)();
  GL_PROC(PFNGLATTACHSHADERPROC, glAttachShader)(program, compileShader(GL_VERTEX_SHADER, kVertex));
  GL_PROC(PFNGLATTACHSHADERPROC, glAttachShader)(program, compileShader(GL_FRAGMENT_SHADER, fragment));
  GL_PROC(PFNGLLINKPROGRAMPROC, glLinkProgram)(program);
  GLint ok = 0;
  GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok) << "does not link";
  return program;
}

void APIENTRY drawTriangle(GLint, GLint, GLint, GLint) { glDrawArrays(GL_TRIANGLES, 0, 3); }

demotool::Image frameAt(float beat) {
  app::renderStage(beat, Stage::Final);
  return demotool::readImage(0, -1, kWidth, kHeight);
}

TEST(WebPrograms, TranslationsDrawTheDesktopPictures) {
  testgl::ensureContext();
  app::startUp({.first = app::Phase::Programs, .last = app::Phase::Precalculation, .wait = false});
  const float beats[] = {100, 300, 500};
  std::vector<demotool::Image> desktop;
  for (float beat : beats) desktop.push_back(frameAt(beat));

  for (int k = 0; k < player::tables().programCount; ++k) {
    std::ifstream file(std::string(DEMO_WEB_GLSL_ES) + "/program_" + std::to_string(k) + ".frag");
    ASSERT_TRUE(file) << "no translation of program " << k << " in " << DEMO_WEB_GLSL_ES;
    std::stringstream text;
    text << file.rdbuf();
    SCOPED_TRACE("program " + std::to_string(k));
    programs::setProgramName(k, webProgram(text.str()));
  }
  const auto recti = gl::core11.recti;
  gl::core11.recti = &drawTriangle;
  show::runPrecalculation();
  // WebGL has no GL_CLAMP: the per-frame targets clamp to the edge, as there.
  const ShowTables& show = player::tables();
  for (int r = 0; r < show.targetCount; ++r) {
    if (show.targets[r].precalculated) continue;
    for (int j = 0; j < show.targets[r].attachments; ++j) {
      gl::core11.bindTexture(GL_TEXTURE_2D, show.storage.textureNames[show.storage.firstTextures[r] + j]);
      gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
  }
  for (size_t i = 0; i < desktop.size(); ++i) {
    const demotool::Image web = frameAt(beats[i]);
    double sums[3] = {0, 0, 0};
    int largest = 0;
    for (size_t j = 0; j < web.rgb.size(); ++j) {
      const int d = std::abs(int(web.rgb[j]) - int(desktop[i].rgb[j]));
      sums[j % 3] += d;
      largest = std::max(largest, d);
    }
    const double n = double(kWidth) * kHeight;
    std::printf("beat %g: mean absolute difference (R G B) %.4f %.4f %.4f, largest %d\n", double(beats[i]),
                sums[0] / n, sums[1] / n, sums[2] / n, largest);
    for (double s : sums) EXPECT_LT(s / n, 0.05) << "beat " << beats[i];
  }
  gl::core11.recti = recti;
}

}  // namespace
