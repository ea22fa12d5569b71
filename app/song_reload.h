// song_reload.h: the score reload once a new song is built: its checks (the
// render's fixed limits, the lanes' shapes of the song in use) and its render
// in the background into synth::OutputBuffer, on a thread of the reload's own
// that leads the render and owns the render's workers. live_song.cpp builds
// the song from the score sources; the tests hand it made-up songs.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/live.h"
#include "synth/synth.h"

namespace app::live {

// A song the synthesizer can read, owned here.
struct OwnedSong {
  std::vector<synth::Instrument> instruments;
  std::vector<uint8_t> pitchLists, palettes, timing;
  std::vector<int8_t> notes;
  synth::SongData data() const {
    return {instruments.data(), pitchLists.data(), palettes.data(), timing.data(), notes.data()};
  }
};

// One lane of a packed song: its instrument and how many of its events play
// a note.
struct LaneShape {
  int instrument;
  int notes;
  bool operator==(const LaneShape&) const = default;
};
std::vector<LaneShape> laneShapes(const synth::SongData& song);

// The first lane of `song` whose shape differs from `kept`'s, as a reason
// ("lane 3 (instrument 2) has 9 notes where the song has 8"); empty when
// every lane keeps its shape.
std::string laneChange(const std::vector<LaneShape>& song, const std::vector<LaneShape>& kept);

class SongReload {
 public:
  // Builds the new song (on the reload's thread): false with a one-line reason.
  using Build = std::function<bool(OwnedSong& song, std::string& why)>;

  // `playing` is the song in use, whose lanes' shapes every new song keeps;
  // songs are `frames` frames long.
  SongReload(const synth::SongData& playing, int frames);
  ~SongReload();  // waits for a reload under way

  // Starts a reload; false while one runs (until finish()). A refusal of the
  // new song names `scoreFile`.
  bool start(Build build, const std::string& scoreFile);
  SongProgress progress() const;
  // Once the stage is Ready or Failed: the outcome, and the reload is over.
  // On Ready synth::OutputBuffer holds the new song, which the synthesizer
  // keeps reading from here; on Failed nothing was touched.
  Outcome finish();

  // The sha256 of the song's frames in synth::OutputBuffer.
  std::string digest() const;

 private:
  void work();
  void fail(const std::string& why);
  static void observe(synth::SongPhase phase, float fraction, void* context);

  const int frames_;
  std::vector<LaneShape> kept_;  // the lanes of the last good song
  std::thread thread_;
  std::atomic<int> stage_{static_cast<int>(SongStage::Idle)};
  std::atomic<float> share_{0.0f};
  Build build_;
  std::string scoreFile_;
  Outcome outcome_;
  std::unique_ptr<OwnedSong> song_;     // the song being rendered
  std::unique_ptr<OwnedSong> current_;  // the song in OutputBuffer, once reloaded
};

}  // namespace app::live
