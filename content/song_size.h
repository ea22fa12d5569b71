// song_size.h: the song's sizes. Its data holds kInstrumentCount instruments
// (the rows of content/instruments.h) and its render's storage kSongFrames
// frames: the synthesizer is written for any song that fits the render object
// it is given.
#pragma once

#include "content/instruments.h"
#include "synth/song_render.h"

namespace content {
constexpr int kSongFrames = 8650752;            // 196.16 s at 44100 Hz
constexpr int kSongSamples = 2 * kSongFrames;   // interleaved stereo
constexpr unsigned kSongBytes = 4u * kSongFrames;

// The render object of the song: storage for its frames and instruments.
using SongRenderObject = synth::SongRenderFor<kSongFrames, kInstrumentCount>;

}  // namespace content
