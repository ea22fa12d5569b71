/*
 * Reads framebuffer pixels back from a headless GL context, first as RGBA floats in GL's bottom-up
 * row order, then as an 8-bit top-down RGB Image built from that read. Both reads rely on the
 * context that openGl opens.
 */
#include "tools/support/gl_read.h"

#include <algorithm>

#include "platform/headless/headless.h"
#include "player/gl.h"
#include "player/platform.h"

namespace demotool {

void openGl(int width, int height) {
  headless::setScreenSize(width, height);
  platform::openDisplay();
}

std::vector<float> readRgba(uint32_t framebuffer, int attachment, int width, int height) {
  std::vector<float> rgba(size_t(width) * size_t(height) * 4);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
  if (attachment >= 0) glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + attachment));
  gl::core11.finish();
  gl::core11.readPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
  return rgba;
}

Image readImage(uint32_t framebuffer, int attachment, int width, int height) {
  const std::vector<float> rgba = readRgba(framebuffer, attachment, width, height);
  Image picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Flips rows: with height 4, picture row 0 takes GL row 3.
      const float* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
      uint8_t* q = picture.at(x, y);
      // Alpha is dropped, and 0.5 becomes 128.
      for (int c = 0; c < 3; ++c) q[c] = uint8_t(std::clamp(p[c], 0.0f, 1.0f) * 255.0f + .5f);
    }
  return picture;
}

}  // namespace demotool
