/*
 * Turns a beat-range request into a frame range and renders the whole song, or one stem, with the
 * request's observer attached only for that render.
 */
#include "app/song.h"

#include <algorithm>

#include "app/app.h"
#include "content/song_size.h"
#include "synth/song_render.h"

namespace app {

bool songPart(const SongRequest& request, SongPart& part) {
  // Clamped before rounding, so huge values cannot overflow.
  const auto frame = [](double beat) {
    return static_cast<int>(songtime::nearestFrame(std::min(std::max(beat, 0.0), kSongBeats)));
  };
  part.first = frame(request.fromBeat);
  // For example, a fromBeat of -2 clamps to frame 0 but is refused below. A fromBeat at or past
  // kSongBeats clamps to the last frame, equal to end, so the request is refused.
  part.end = frame(request.toBeat);
  return request.fromBeat >= 0.0 && part.first < part.end;
}

bool renderSong(const SongRequest& request, SongPart& part) {
  if (!songPart(request, part) || request.stem < -1 || request.stem >= content::kInstrumentCount) return false;
  synth::ensureRandomTable();
  synth::SongRender& song = songRender();
  song.setObserver(request.observer, request.context);
  // The full length is rendered whatever part was requested.
  song.render(content::kSongFrames, request.stem);
  song.setObserver(nullptr, nullptr);
  return true;
}

}  // namespace app
