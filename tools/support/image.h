// image.h: the developer tool's 8-bit RGB picture, top row first: frames read
// back from GL, contact sheets, the mix plot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace demotool {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first
  Image() = default;
  Image(int w, int h, uint8_t grey = 0) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, grey) {}
  uint8_t* at(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  // Fills [x0, x1) x [y0, y1), clipped to the picture.
  void fill(int x0, int y0, int x1, int y1, const uint8_t colour[3]);
  // Copies `src` with its top-left corner at (x, y), clipped to the picture.
  void paste(const Image& src, int x, int y);
};

// Writes the picture as an RGB PNG; false with a one-line message.
bool writePng(const std::string& path, const Image& image, std::string* error = nullptr);

// Draws `text` on a black box whose top-left corner is at (x, y): white
// anti-aliased sans-serif letters, `textHeight` pixels to the em, the box
// a fifth of that wider on each side; clipped to the picture.
void drawLabel(Image& image, int x, int y, const std::string& text, int textHeight);

}  // namespace demotool
