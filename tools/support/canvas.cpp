/*
 * Wraps a cairo RGB24 image surface and its drawing context, both owned by the Canvas and freed
 * together. Callers draw through cr() and the setFont and text helpers, then image() copies the
 * pixels so far into an Image with three bytes a pixel.
 */
#include "tools/support/canvas.h"

#include <cstring>

namespace demotool {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      cr_(cairo_create(surface_)) {
  // The surface starts opaque black.
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_paint(cr_);
}

Canvas::~Canvas() {
  // The context is destroyed before the surface it draws on.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::setFont(double pixels, bool bold) const {
  cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, pixels);
}

double Canvas::textWidth(const std::string& text) const {
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text.c_str(), &extents);
  return extents.x_advance;
}

void Canvas::text(const std::string& text, double x, double y, double alignX, double alignY) const {
  // The capitals' height: about 0.73 of the em in the faces the tool uses.
  cairo_matrix_t matrix;
  cairo_get_font_matrix(cr_, &matrix);
  // With no extra transform, yy is the font size in pixels: a 15-pixel font gives capitals about
  // 10.95 high.
  const double capitals = 0.73 * matrix.yy;
  // Example: alignX .5 on text 100 pixels wide starts 50 to the left of x; alignY 1 puts the
  // baseline at y, 0 moves it down by the capital height so y is the top.
  cairo_move_to(cr_, x - alignX * textWidth(text), y + (1 - alignY) * capitals);
  cairo_show_text(cr_, text.c_str());
}

Image Canvas::image() const {
  // Flushing makes any pending drawing land in memory before the pixels are read.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  Image out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const unsigned char* row = data + size_t(y) * size_t(stride);
    for (int x = 0; x < width_; ++x) {
      uint32_t pixel;  // 0x00RRGGBB in the machine's byte order
      // memcpy reads the 32-bit word without alignment or aliasing trouble; its top byte is
      // ignored.
      std::memcpy(&pixel, row + 4 * x, 4);
      uint8_t* q = out.at(x, y);
      q[0] = uint8_t(pixel >> 16);
      q[1] = uint8_t(pixel >> 8);
      q[2] = uint8_t(pixel);
    }
  }
  return out;
}

}  // namespace demotool
