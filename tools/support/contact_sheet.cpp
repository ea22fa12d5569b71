/*
 * Lays frames of one size out in a grid on a grey Image. The constructor works out only the grid
 * and the sheet's size; image() allocates the pixels on first use and place calls it, so pixels()
 * can be checked before the memory is committed. Frames fill the cells row by row.
 */
#include "tools/support/contact_sheet.h"

#include <algorithm>

namespace demotool {

namespace {
constexpr uint8_t kBackground = 40;
}

// Columns are clamped to 1 to max(count, 1): 3 frames with 8 columns asked for give 3 columns.
ContactSheet::ContactSheet(size_t count, int columns, int cellWidth, int cellHeight, int gap)
    : columns_(std::max(1, int(std::min<size_t>(size_t(columns), std::max<size_t>(count, 1))))),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      gap_(gap) {
  // Ceiling division: 7 frames in 3 columns take 3 rows; the max below still gives 0 frames one
  // row.
  const long rows = (long(count) + columns_ - 1) / columns_;
  // Example: 3 columns of 160 with gap 2 give 3 * 162 + 2 = 488 pixels.
  width_ = int(long(columns_) * (cellWidth + gap) + gap);
  height_ = int(std::max(rows, 1L) * (cellHeight + gap) + gap);
  // The sheet is made on the first frame, after the caller has checked its size.
}

int ContactSheet::labelHeight(int cellHeight) { return std::max(9, cellHeight / 14); }

const Image& ContactSheet::image() {
  if (sheet_.rgb.empty()) sheet_ = Image(width_, height_, kBackground);
  return sheet_;
}

void ContactSheet::place(size_t index, Image frame, const std::string& label) {
  image();
  // The label is drawn on this call's own copy of the frame before pasting, so it sits in the
  // cell's top-left corner.
  if (!label.empty()) drawLabel(frame, 0, 0, label, labelHeight(cellHeight_));
  const int x = gap_ + int(index % size_t(columns_)) * (cellWidth_ + gap_);
  const int y = gap_ + int(index / size_t(columns_)) * (cellHeight_ + gap_);
  sheet_.paste(frame, x, y);
}

}  // namespace demotool
