/*
 * Opens the one shared headless context on first need, and reads float textures back through a
 * scratch framebuffer that is reused across calls.
 */
#include "tests/gl/gl_env.h"

#include "app/startup.h"
#include "platform/headless/headless.h"
#include "player/gl.h"
#include "player/platform.h"

namespace testgl {

void ensureContext() {
  // The flag makes later calls return at once, so the display phase starts up only once per
  // process, at 1280x720.
  static bool opened = false;
  if (opened) return;
  headless::setScreenSize(1280, 720);
  app::startUp({.first = app::Phase::Display, .last = app::Phase::Display});
  opened = true;
}

void readTexture(unsigned texture, int width, int height, float* out) {
  // Attach to a scratch framebuffer and read back, which works for any float texture.
  static GLuint fbo = 0;
  if (!fbo) GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &fbo);
  GLint previous = 0;
  // The caller's framebuffer binding is saved here and restored at the end, so callers keep
  // whichever framebuffer they had bound.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, fbo);
  GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                                 texture, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, out);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, GLuint(previous));
}

}  // namespace testgl
