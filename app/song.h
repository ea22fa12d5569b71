// song.h: the song render as every front end asks for it: the whole song or
// one instrument alone, the part of it wanted (a beat range), and an observer
// of the render's progress.
#pragma once
#include "content/song_size.h"
#include "synth/song_time.h"
#include "synth/synth.h"

namespace app {

constexpr double kSongBeats = double(content::kSongFrames) / songtime::kFramesPerBeat;
// The song's length in bytes of samples, for the platform layers.
constexpr unsigned kSongBytes = content::kSongBytes;

struct SongRequest {
  int stem = -1;  // one instrument alone (0-13), or all of them (-1)
  // The part wanted, in beats: both ends clamped to the song and rounded to
  // the nearest frame (songtime::nearestFrame).
  double fromBeat = 0.0;
  double toBeat = kSongBeats;
  synth::SongObserver observer = nullptr;  // told the render's progress
  void* context = nullptr;
};

// Frames [first, end) of the song render's output (app::songRender()).
struct SongPart {
  int first = 0;
  int end = 0;
};

// The part a request names; false when it is empty or starts below beat 0.
bool songPart(const SongRequest& request, SongPart& part);

// Renders the song as requested (the random table filled first if it is not
// yet) and gives its part; renders nothing and returns false when the part
// is empty or the stem is not an instrument. The whole song is always
// rendered: the reverb of every frame hears everything before it.
bool renderSong(const SongRequest& request, SongPart& part);

}  // namespace app
