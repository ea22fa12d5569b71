// canvas.h: a cairo drawing surface that becomes an Image: the mix plot and
// the frame labels draw on it with cairo's lines, fills and text.
#pragma once
#include <cairo.h>

#include "tools/support/image.h"

namespace demotool {

class Canvas {
 public:
  // An opaque black surface of width x height pixels.
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Selects the tool's sans-serif face at `pixels` pixels to the em.
  void setFont(double pixels, bool bold = false) const;
  // Width of `text` in the current font, in pixels.
  double textWidth(const std::string& text) const;
  // Draws `text` in the current font and source with its anchor at (x, y):
  // `alignX` 0 left, .5 centred, 1 right; `alignY` 0 top, .5 middle, 1
  // baseline of the capitals.
  void text(const std::string& text, double x, double y, double alignX = 0, double alignY = 1) const;
  // The picture drawn so far.
  Image image() const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace demotool
