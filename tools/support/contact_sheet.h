// contact_sheet.h: frames of one size laid out in rows on a grey sheet, each
// with a label in its top-left corner (the storyboard, the review's sheet).
#pragma once
#include <cstddef>
#include <string>

#include "tools/support/image.h"

namespace demotool {

class ContactSheet {
 public:
  // `count` cells of `cellWidth` x `cellHeight`, `columns` to a row (fewer
  // when there are fewer cells), `gap` pixels around each.
  ContactSheet(size_t count, int columns, int cellWidth, int cellHeight, int gap = 2);
  // Width times height of the sheet: check it before the frames are made.
  long pixels() const { return long(width_) * long(height_); }
  // Lays `frame` (cellWidth x cellHeight) in cell `index`, labelled with `label`.
  void place(size_t index, Image frame, const std::string& label);
  // The sheet as laid out so far (grey where no frame is placed).
  const Image& image();
  // Text height of a label on a cell of this size.
  static int labelHeight(int cellHeight);

 private:
  int columns_, cellWidth_, cellHeight_, gap_;
  int width_, height_;
  Image sheet_;
};

}  // namespace demotool
