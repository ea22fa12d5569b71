// test_render.h: the render object a test program of the synthesizer renders
// its made-up songs with: songs of 196000 frames, storage for 256000 frames
// (whose kept reverb input holds 153600) and 16 instruments, one static
// object (it is large), made on first use.
#pragma once

#include "synth/song_render.h"

namespace testrender {

constexpr int kFrames = 196000;
constexpr int kCapacity = 256000;
constexpr int kInstruments = 16;
using Render = synth::SongRenderFor<kCapacity, kInstruments>;

inline synth::SongRender& render() {
  static Render object;
  return object;
}

}  // namespace testrender
