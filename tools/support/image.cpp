/*
 * Pixel operations on the RGB Image: a clipped rectangle fill, a clipped paste of one picture into
 * another, PNG output through the tool's generic writer, and text labels. drawLabel renders text
 * with Cairo into a Canvas sized to the text, then pastes that canvas's image, so a label's
 * clipping comes from paste.
 */
#include "tools/support/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/demotool.h"
#include "tools/support/canvas.h"

namespace demotool {

void Image::fill(int x0, int y0, int x1, int y1, const uint8_t colour[3]) {
  for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) std::memcpy(at(x, y), colour, 3);
}

void Image::paste(const Image& src, int x, int y) {
  const int x0 = std::max(x, 0), x1 = std::min(x + src.width, width);
  // x1 <= x0 means src lies wholly left or right of the picture.
  if (x1 <= x0) return;
  for (int row = std::max(y, 0); row < std::min(y + src.height, height); ++row)
    std::memcpy(at(x0, row), src.at(x0 - x, row - y), size_t(x1 - x0) * 3);
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
  return writePng(path, image.width, image.height, 3, image.rgb.data(), error);
}

void drawLabel(Image& image, int x, int y, const std::string& text, int textHeight) {
  const double pad = std::max(1.0, std::round(textHeight / 5.0));
  double width = 0;
  {
    // A 1x1 canvas only measures the text, so the box can be sized before anything is drawn.
    const Canvas measure(1, 1);
    measure.setFont(textHeight);
    width = measure.textWidth(text);
  }
  const Canvas box(int(std::ceil(width + 2 * pad)), int(std::ceil(textHeight + 2 * pad)));
  box.setFont(textHeight);
  cairo_set_source_rgb(box.cr(), 1, 1, 1);
  // The capitals' top at the pad; descenders reach into the lower pad.
  box.text(text, pad, pad + 0.12 * textHeight, 0, 0);
  image.paste(box.image(), x, y);
}

}  // namespace demotool
