/*
 * Builds and renders a new song on a thread of its own while the current song plays. start()
 * launches work(), which builds the song and refuses it when it breaks the render's limits or
 * changes a lane's shape. Otherwise work() renders the song into the spare object and publishes
 * the stage and progress through atomics. finish() joins the thread once the stage is Ready or
 * Failed; on Ready it swaps the two render objects and keeps the new song alive for the object
 * that now plays.
 */
#include "app/song_reload.h"

#include <chrono>
#include <cstdio>

#include "synth/sha256.h"
#include "synth/song_render.h"

namespace app::live {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

std::vector<LaneShape> laneShapes(const synth::SongData& song) {
  std::vector<LaneShape> lanes;
  const uint8_t* pitches = song.pitchLists;
  const uint8_t* palettes = song.palettes;
  const uint8_t* timing = song.timing;
  const int8_t* notes = song.notes;
  // Walks the packed streams in step. Each instrument's pitch list gives its lane count, and each
  // lane reads one palette and then durations paired with notes until a zero duration ends the
  // lane.
  for (int k = 0; k < song.instrumentCount; ++k) {
    synth::PitchListReader reader{pitches};
    int pitch = 0;
    while (reader.next(pitch)) {
    }
    pitches = reader.cursor;
    for (int l = 0; l < reader.lanes; ++l) {
      synth::DecodedPalette palette;
      synth::readPalette(palettes, palette);
      LaneShape lane{k, 0};
      for (;;) {
        const int ticks = synth::readDuration(timing);
        // Only note values of 1 or more count, and the closing zero-duration event is counted
        // before the loop stops.
        lane.notes += *notes++ >= 1;
        if (ticks == 0) break;
      }
      lanes.push_back(lane);
    }
  }
  return lanes;
}

std::string laneChange(const std::vector<LaneShape>& song, const std::vector<LaneShape>& kept) {
  if (song.size() != kept.size())
    return std::to_string(song.size()) + " lanes where the song has " + std::to_string(kept.size());
  for (size_t l = 0; l < kept.size(); ++l)
    if (song[l] != kept[l])
      return "lane " + std::to_string(l) + " (instrument " + std::to_string(song[l].instrument) + ") has " +
             std::to_string(song[l].notes) + " notes where the song has " + std::to_string(kept[l].notes);
  return "";
}

SongReload::SongReload(synth::SongRender& playing, synth::SongRender& spare, int frames)
    : playing_(&playing), spare_(&spare), frames_(frames), kept_(laneShapes(playing.song())) {}

SongReload::~SongReload() {
  if (thread_.joinable()) thread_.join();
}

bool SongReload::start(Build build, const std::string& scoreFile) {
  // Any start before finish() has returned the stage to Idle is refused, which also keeps thread_
  // from being reassigned while it is still joinable.
  if (stage_.load() != static_cast<int>(SongStage::Idle)) return false;
  build_ = std::move(build);
  scoreFile_ = scoreFile;
  share_.store(0.0f);
  outcome_ = {};
  stage_.store(static_cast<int>(SongStage::Compiling));
  thread_ = std::thread(&SongReload::work, this);
  return true;
}

SongProgress SongReload::progress() const {
  return {static_cast<SongStage>(stage_.load()), share_.load()};
}

Outcome SongReload::finish() {
  const SongStage stage = static_cast<SongStage>(stage_.load());
  // Refusing before the join means finish() never blocks on a reload that is still building or
  // rendering.
  if (stage != SongStage::Ready && stage != SongStage::Failed) return {false, "no song reload has finished"};
  thread_.join();
  if (stage == SongStage::Ready) {
    // current_ keeps alive the data that the new playing object reads.
    current_ = std::move(song_);
    std::swap(playing_, spare_);
  }
  song_.reset();
  // Going back to Idle lets start() run again.
  stage_.store(static_cast<int>(SongStage::Idle));
  return outcome_;
}

std::string SongReload::digest() const {
  // Each frame holds two 16-bit samples, so 1000 frames hash 4000 bytes.
  return synth::sha256Hex(playing_->output, 2 * sizeof(int16_t) * static_cast<size_t>(frames_));
}

void SongReload::observe(synth::SongPhase phase, float fraction, void* context) {
  // context is the SongReload that work() passed to setObserver. progress() reads the share on
  // another thread.
  static_cast<SongReload*>(context)->share_.store(synth::songRenderShare(phase, fraction));
}

void SongReload::fail(const std::string& why) {
  outcome_ = {false, why};
  song_.reset();
  // The stage is stored last, so a caller that sees Failed finds outcome_ already written.
  stage_.store(static_cast<int>(SongStage::Failed));
}

// The reload's thread: builds, checks, and renders the new song; the render's
// workers are started and joined here.
void SongReload::work() {
  song_ = std::make_unique<OwnedSong>();
  std::string why;
  const auto built = Clock::now();
  // fail() returns void, so `return fail(...)` records the reason and ends the thread at once.
  if (!build_(*song_, why)) return fail(why);
  const double buildSeconds = secondsSince(built);
  // Refused before it plays: a song past the render's fixed limits, or one
  // whose lanes change shape.
  synth::SongRender& render = *spare_;
  // The limits are checked against the spare render object, which is the one that renders the new
  // song.
  const std::string limit = synth::songLimitExceeded(render, song_->data(), frames_);
  if (!limit.empty()) return fail(scoreFile_ + ": " + limit);
  const std::vector<LaneShape> lanes = laneShapes(song_->data());
  const std::string change = laneChange(lanes, kept_);
  if (!change.empty()) return fail(scoreFile_ + ": " + change);

  stage_.store(static_cast<int>(SongStage::Rendering));
  const auto start = Clock::now();
  synth::ensureRandomTable();
  render.load(song_->data());
  render.reset(frames_);
  render.setObserver(&observe, this);
  render.render(frames_, -1);
  render.setObserver(nullptr, nullptr);
  char times[96];
  std::snprintf(times, sizeof times, " (compiled in %.1f s, rendered in %.1f s)", buildSeconds, secondsSince(start));
  outcome_ = {true, "sha256 " + synth::sha256Hex(render.output, 2 * sizeof(int16_t) * static_cast<size_t>(frames_)) + times};
  // kept_ takes the new lanes only after a successful render, so a refused song leaves the
  // previous shapes as the reference.
  kept_ = lanes;
  // Ready is stored after outcome_ and kept_ are written, so finish() reads them complete.
  stage_.store(static_cast<int>(SongStage::Ready));
}

}  // namespace app::live
