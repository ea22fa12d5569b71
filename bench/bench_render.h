// bench_render.h: the render object the benchmarks render the song with (one
// static object, made on first use, loaded with the song by main).
#pragma once

#include "content/song_size.h"

inline synth::SongRender& benchRender() {
  static content::SongRenderObject render;
  return render;
}
