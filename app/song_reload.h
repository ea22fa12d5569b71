// song_reload.h: the score reload once a new song is built: its checks (the
// render's fixed limits, the lanes' shapes of the song in use) and its render
// in the background into a second render object while the first one's song
// plays on, on a thread of the reload's own that leads the render and owns
// the render's workers. live_song.cpp builds
// the song from the score sources; the tests hand it made-up songs.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/live.h"
#include "synth/song_render.h"

namespace app::live {

// A song the synthesizer can read, owned here.
struct OwnedSong {
  std::vector<synth::Instrument> instruments;
  std::vector<uint8_t> pitchLists, palettes, timing;
  std::vector<int8_t> notes;
  synth::SongData data() const {
    return {instruments.data(), static_cast<int>(instruments.size()), pitchLists.data(), palettes.data(), timing.data(),
            notes.data()};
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

  // `playing` holds the song in use, whose output plays and whose lanes'
  // shapes every new song keeps; a new song renders into `spare`, so the
  // playing output is never written. Songs are `frames` frames long.
  SongReload(synth::SongRender& playing, synth::SongRender& spare, int frames);
  ~SongReload();  // waits for a reload under way

  // Starts a reload; false while one runs (until finish()). A refusal of the
  // new song names `scoreFile`.
  bool start(Build build, const std::string& scoreFile);
  SongProgress progress() const;
  // Once the stage is Ready or Failed: the outcome, and the reload is over.
  // On Ready the two render objects trade places: playing() holds the new
  // song (whose data it keeps reading from here) and the old one's object is
  // the spare; on Failed the playing object was not touched.
  Outcome finish();

  // The render object whose output holds the song to play.
  synth::SongRender& playing() const { return *playing_; }

  // The sha256 of the frames of playing()'s output.
  std::string digest() const;

 private:
  void work();
  void fail(const std::string& why);
  static void observe(synth::SongPhase phase, float fraction, void* context);

  synth::SongRender* playing_;
  synth::SongRender* spare_;
  const int frames_;
  std::vector<LaneShape> kept_;  // the lanes of the last good song
  std::thread thread_;
  std::atomic<int> stage_{static_cast<int>(SongStage::Idle)};
  std::atomic<float> share_{0.0f};
  Build build_;
  std::string scoreFile_;
  Outcome outcome_;
  std::unique_ptr<OwnedSong> song_;     // the song being rendered
  std::unique_ptr<OwnedSong> current_;  // the song playing_ holds, once reloaded
};

}  // namespace app::live
