// test_render.h: the render object a test program of the synthesizer renders
// its songs with: one static object (it is large), made on first use.
#pragma once

#include "synth/song_render.h"

namespace testrender {

inline synth::SongRender& render() {
  static synth::SongRender object;
  return object;
}

}  // namespace testrender
