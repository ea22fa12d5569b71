// random_table.cpp: the table of pseudo-random words all randomness comes from.
//
// Three chained rotate-add generators seeded with four fixed words; each table
// word is the XOR of the three freshly updated state words of its iteration.
#include "synth/synth.h"

namespace synth {

uint32_t RandomTable[kRandomTableSize];

namespace {

// s0..s2 evolve; s3 is the constant addend of s2.
uint32_t GeneratorState[4] = {0x6F15AAF2u, 0x4E89D208u, 0x9548B49Au, 0x9C4FD335u};

// Rotate right by the word's own low five bits (a count of 0 leaves it as is).
inline uint32_t selfRotate(uint32_t x) {
  const unsigned n = x & 31u;
  return n == 0 ? x : (x >> n) | (x << (32u - n));
}

}  // namespace

void fillRandomTable() {
  uint32_t* s = GeneratorState;
  for (int i = 0; i < kRandomTableSize; ++i) {
    s[0] = selfRotate(s[0]) + s[1];
    RandomTable[i] ^= s[0];
    s[1] = selfRotate(s[1]) + s[2];
    RandomTable[i] ^= s[1];
    s[2] = selfRotate(s[2]) + s[3];
    RandomTable[i] ^= s[2];
  }
}

const uint32_t* randomGeneratorState() { return GeneratorState; }

}  // namespace synth

namespace synth {

void ensureRandomTable() {
  if (GeneratorState[0] == 0x6F15AAF2u && GeneratorState[1] == 0x4E89D208u &&
      GeneratorState[2] == 0x9548B49Au)
    fillRandomTable();
}

}  // namespace synth
