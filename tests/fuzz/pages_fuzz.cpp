// Fuzzes the developer mode's reading of a saved content/font_text.cpp: the
// page lines read out of the Pages initialiser and packed with the show's
// font. A refusal must be one line naming a line of the file; a grid that is
// taken holds only glyph numbers and the empty cell.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/live_text.h"
#include "content/font_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const int lines = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
  const app::live::TextReading reading = app::live::readText(source, "font_text.cpp");
  // FUZZ_VERBOSE=1: each reading's message on stderr, to run one input by hand.
  static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "%s\n", reading.message.c_str());
  if (!reading.ok) {
    fuzzcheck::refusalLine(reading.message, "font_text.cpp", lines);
    return 0;
  }
  fuzzcheck::oneLine(reading.message);
  for (const int32_t cell : reading.grid)
    fuzzcheck::require(cell >= 0 && cell <= fonttext::kEmptyCell, "a grid cell that is no glyph",
                       std::to_string(cell));
  return 0;
}
