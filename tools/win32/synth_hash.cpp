// synth_hash.exe: renders the song on the Windows build and prints the same
// "sha256: <hex>" line as `demotool song`, so a test under Wine can compare
// the two builds bit for bit. The render time follows on a second line.
#include <chrono>
#include <cstdio>

#include "synth/sha256.h"
#include "synth/synth.h"

int main() {
  synth::fillRandomTable();
  const auto start = std::chrono::steady_clock::now();
  synth::renderSong();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("sha256: %s\n", synth::sha256Hex(synth::OutputBuffer, synth::kSongBytes).c_str());
  std::printf("render: %.3f s\n", seconds);
  return 0;
}
