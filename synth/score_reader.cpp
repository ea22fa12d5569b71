// score_reader.cpp: the cursor readers of the stored score formats (synth.h).
#include "synth/synth.h"

namespace synth {

bool PitchListReader::next(int& pitch) {
  const uint8_t byte = *cursor++;
  sum += static_cast<int8_t>(byte);
  if (sum >= 0) {
    pitch = sum;
    return true;
  }
  lanes = byte - 127;
  return false;
}

void readPalette(const uint8_t*& cursor, DecodedPalette& out) {
  out.fixedLength = *cursor++;
  out.count = 0;
  unsigned running = 0;
  for (int n = 1;; ++n) {
    running = (running + *cursor++) & 0xFFu;
    if (n >= 2 && running >= 128) break;  // that slot byte was the palette's last byte
    const int velocity = *cursor++;
    if (n <= kMaxPaletteEntries) out.entries[n] = PaletteEntry{static_cast<int>(running), velocity};
    out.count = n;
  }
}

int readDuration(const uint8_t*& cursor) {
  const int b = *cursor++;
  if (b < 0x80) return b;
  return (255 - b) * 256 + *cursor++;
}

}  // namespace synth
