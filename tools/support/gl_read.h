// gl_read.h: the developer tool's GL context and its one read-back of
// pictures from framebuffers.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/support/image.h"

namespace demotool {

// Opens the headless GL context at the given size (once per process).
void openGl(int width, int height);

// RGBA floats of width x height pixels of a framebuffer, bottom row first:
// colour attachment `attachment` of framebuffer `framebuffer`, or, with
// `attachment` < 0, the back buffer of the window (framebuffer 0).
std::vector<float> readRgba(uint32_t framebuffer, int attachment, int width, int height);

// The same pixels as an 8-bit RGB picture, top row first: each channel
// clamped to [0, 1] and rounded to the nearest of 255 steps.
Image readImage(uint32_t framebuffer, int attachment, int width, int height);

}  // namespace demotool
