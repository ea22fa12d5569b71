// The composed score against the song's fixed shape: the lane table, the
// given excerpts, the limits the sequencer relies on, and the store sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/composition.h"
#include "content/song_size.h"
#include "synth/synth.h"
#include "tests/host/lane_table.h"

namespace {

const score::Score& composed() {
  static const score::Score song = score::composedScore();
  return song;
}


// Note starts of a lane, in ticks, with their entries.
struct Onset {
  int tick;
  int entry;
};
std::vector<Onset> onsets(const score::Lane& lane) {
  std::vector<Onset> out;
  int tick = 0;
  for (const score::Event& e : lane.events) {
    if (e.entry >= 1) out.push_back({tick, e.entry});
    tick += e.ticks;
  }
  return out;
}

TEST(Composition, EveryLaneHasItsRowOfTheLaneTable) {
  const score::Score& song = composed();
  ASSERT_EQ(song.lanes.size(), std::size(kLaneTable));
  int events = 0, notes = 0;
  for (size_t i = 0; i < song.lanes.size(); ++i) {
    SCOPED_TRACE("lane " + std::to_string(i));
    const score::Lane& lane = song.lanes[i];
    const LaneRow& row = kLaneTable[i];
    EXPECT_EQ(lane.instrument, row.instrument);
    EXPECT_EQ(lane.fixedLength, row.fixedLength);
    EXPECT_EQ(static_cast<int>(lane.palette.size()), row.entries);
    ASSERT_EQ(static_cast<int>(lane.events.size()), row.events);
    const std::vector<Onset> starts = onsets(lane);
    EXPECT_EQ(static_cast<int>(starts.size()), row.notes);
    ASSERT_FALSE(starts.empty());
    EXPECT_LE(lane.events.front().entry, 0) << "a lane opens with a rest";
    EXPECT_EQ(lane.events.front().ticks, row.firstSound) << "the opening rest sets the first sound";
    EXPECT_EQ(starts.front().tick, row.firstSound);
    int tick = 0;
    for (size_t e = 0; e + 1 < lane.events.size(); ++e) {
      EXPECT_GT(lane.events[e].ticks, 0) << "only the last event has 0 ticks, event " << e;
      tick += lane.events[e].ticks;
    }
    EXPECT_EQ(lane.events.back().ticks, 0);
    EXPECT_EQ(tick, row.lastEvent);
    // A note on the last event of a lane without a fixed length would get an
    // envelope of length 0; such lanes end with a rest.
    if (lane.fixedLength == 0) {
      EXPECT_LE(lane.events.back().entry, 0);
    }
    events += static_cast<int>(lane.events.size());
    notes += static_cast<int>(starts.size());
  }
  EXPECT_EQ(events, 3496);
  EXPECT_EQ(notes, 3113);
}

TEST(Composition, InstrumentZeroKeepsItsPaletteAndRepeatsItsFigure) {
  const score::Lane& riff = composed().lanes[0];
  std::vector<score::PaletteEntry> palette = {{0, 8}, {1, 8}, {2, 8}};
  for (int v = 1; v <= 8; ++v) palette.push_back({3, v});
  ASSERT_EQ(riff.palette.size(), palette.size());
  for (size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(riff.palette[i].slot, palette[i].slot) << "entry " << i + 1;
    EXPECT_EQ(riff.palette[i].velocity, palette[i].velocity) << "entry " << i + 1;
  }
  std::vector<uint8_t> stored;
  ASSERT_EQ(score::encodePalette(riff.fixedLength, riff.palette, stored), "");
  const std::vector<uint8_t> expected = {0x00, 0x00, 0x08, 0x01, 0x08, 0x01, 0x08, 0x01, 0x01, 0x00, 0x02, 0x00,
                                         0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x80};
  EXPECT_EQ(stored, expected);

  const score::Event opening[] = {{3136, 0}, {16, 11}, {4, 1}, {4, 3}, {8, 1}, {32, 3}};
  for (size_t i = 0; i < std::size(opening); ++i) {
    EXPECT_EQ(riff.events[i].ticks, opening[i].ticks) << "event " << i;
    EXPECT_EQ(riff.events[i].entry, opening[i].entry) << "event " << i;
  }
  // Twenty figures of 64 ticks: each opens on E (slot 3) and keeps the
  // rhythm 16, 4, 4, 8, 32; only velocities and single notes change.
  const std::vector<Onset> starts = onsets(riff);
  ASSERT_EQ(starts.size(), 100u);
  for (int f = 0; f < 20; ++f) {
    SCOPED_TRACE("figure " + std::to_string(f));
    const int base = 3136 + 64 * f;
    const int offsets[] = {0, 16, 20, 24, 32};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(starts[5 * f + k].tick, base + offsets[k]);
    EXPECT_EQ(riff.palette[starts[5 * f].entry - 1].slot, 3);
  }
}

TEST(Composition, InstrumentFourIsTheGivenLane) {
  const score::Lane& impacts = composed().lanes[9];
  ASSERT_EQ(impacts.palette.size(), 1u);
  EXPECT_EQ(impacts.palette[0].slot, 0);
  EXPECT_EQ(impacts.palette[0].velocity, 1);
  const score::Event expected[] = {{2368, 0}, {128, 1}, {128, 1}, {128, 1}, {1280, 1}, {0, 1}};
  ASSERT_EQ(impacts.events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(impacts.events[i].ticks, expected[i].ticks) << "event " << i;
    EXPECT_EQ(impacts.events[i].entry, expected[i].entry) << "event " << i;
  }
}

TEST(Composition, InstrumentTwelveSoundsChordsFromOneEventList) {
  const score::Score& song = composed();
  const score::Lane& first = song.lanes[17];
  for (int l : {18, 19}) {
    const score::Lane& other = song.lanes[l];
    ASSERT_EQ(other.events.size(), first.events.size());
    for (size_t e = 0; e < first.events.size(); ++e) {
      EXPECT_EQ(other.events[e].ticks, first.events[e].ticks) << "lane " << l << " event " << e;
      EXPECT_EQ(other.events[e].entry, first.events[e].entry) << "lane " << l << " event " << e;
    }
  }
  // Chords, not unisons: at every entry the three lanes sound different pitches.
  for (size_t n = 0; n < first.palette.size(); ++n) {
    const int a = first.palette[n].slot, b = song.lanes[18].palette[n].slot, c = song.lanes[19].palette[n].slot;
    EXPECT_TRUE(a != b && b != c && a != c) << "entry " << n + 1;
  }
}

TEST(Composition, NotesStayWithinPalettesPitchListsAndTheSong) {
  const score::Score& song = composed();
  const auto lists = score::decodePitchLists(synth::PitchLists, content::kInstrumentCount);
  int64_t lastNoteEnd = 0;
  for (size_t i = 0; i < song.lanes.size(); ++i) {
    SCOPED_TRACE("lane " + std::to_string(i));
    const score::Lane& lane = song.lanes[i];
    const synth::Instrument& in = synth::InstrumentTable[lane.instrument];
    const int pitches = static_cast<int>(lists[lane.instrument].pitches.size());
    for (const score::PaletteEntry& e : lane.palette) {
      EXPECT_GE(e.slot, 0);
      EXPECT_LT(e.slot, pitches);
      EXPECT_GE(e.velocity, 1) << "a silent entry";
      EXPECT_LE(e.velocity, 255);
    }
    int64_t frame = 0;
    for (const score::Event& e : lane.events) {
      EXPECT_LE(e.entry, static_cast<int>(lane.palette.size()));
      if (e.entry >= 1) {
        EXPECT_LE(frame + in.noteFrames, content::kSongFrames) << "note at frame " << frame;
        lastNoteEnd = std::max(lastNoteEnd, frame + in.noteFrames);
      }
      frame += int64_t{e.ticks} * synth::kFramesPerTick;
    }
  }
  // From this frame on only the reverb's tail sounds.
  EXPECT_EQ(lastNoteEnd, 8502496);
}

// Instruments 4, 5, 12 and 13 do not decay: a note whose envelope is still
// open when its rendered voice runs out would stop with a click.
TEST(Composition, SustainedVoicesCloseBeforeTheirRenderedLengthEnds) {
  const score::Score& song = composed();
  for (size_t i = 0; i < song.lanes.size(); ++i) {
    const score::Lane& lane = song.lanes[i];
    const synth::Instrument& in = synth::InstrumentTable[lane.instrument];
    if (in.decayRange != 0.0f || in.decayBase != 1.0f) continue;
    if (lane.instrument == 6) continue;  // the kick's closing low-pass silences it after a few ticks
    // Frames the release needs after the envelope length (1 / |releaseSlope|).
    const double release = in.releaseSlope == 0.0f ? 1e300 : 1.0 / std::fabs(double{in.releaseSlope});
    for (size_t e = 0; e < lane.events.size(); ++e) {
      if (lane.events[e].entry < 1) continue;
      if (lane.fixedLength == 0 && e + 1 == lane.events.size()) continue;  // envelope of length 0
      const int ticks = lane.fixedLength != 0 ? lane.fixedLength : lane.events[e].ticks;
      const double closed = static_cast<double>(ticks) * synth::kFramesPerTick + release;
      EXPECT_LE(closed, in.noteFrames + 1.0) << "lane " << i << " event " << e << " of " << ticks << " ticks";
    }
  }
}

// An instrument that cuts its note at the end of the envelope (a huge negative
// release) and whose voice falls silent by itself must get events long enough
// for it to do so first, or the cut is heard as a click. The rendered voice
// says how long that is: the last frame above -60 dB of its peak. (A voice
// that sounds to its last frame, like the buzz, is made to stop dead.)
TEST(Composition, CutVoicesDieBeforeTheirNextEvent) {
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  const score::Score& song = composed();
  const auto lists = score::decodePitchLists(synth::PitchLists, content::kInstrumentCount);
  int checked = 0;
  for (size_t i = 0; i < song.lanes.size(); ++i) {
    const score::Lane& lane = song.lanes[i];
    const synth::Instrument& in = synth::InstrumentTable[lane.instrument];
    if (in.releaseSlope >= -1.0f || lane.fixedLength != 0) continue;
    std::vector<int> ringing;  // frames each slot sounds
    for (int pitch : lists[lane.instrument].pitches) {
      std::vector<synth::Partial> table(static_cast<size_t>(in.layerCount) * in.partialsPerLayer);
      const int count = synth::setupPartials(pitch, in, table.data());
      std::vector<double> voice(in.noteFrames);
      synth::synthesizePartials(table.data(), count, in, voice.data(), in.noteFrames, false);
      double peak = 0.0;
      for (double v : voice) peak = std::max(peak, std::fabs(v));
      int last = 0;
      for (int t = 0; t < in.noteFrames; ++t)
        if (std::fabs(voice[t]) > 1e-3 * peak) last = t;
      ringing.push_back(last + 1 < in.noteFrames ? last + 1 : 0);
    }
    for (size_t e = 0; e + 1 < lane.events.size(); ++e) {
      if (lane.events[e].entry < 1) continue;
      const int frames = lane.events[e].ticks * synth::kFramesPerTick;
      const int needed = ringing[lane.palette[lane.events[e].entry - 1].slot];
      if (needed == 0) continue;
      EXPECT_GE(frames, needed)
          << "lane " << i << " event " << e << " is cut after " << lane.events[e].ticks << " ticks";
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << "the kick's lane is such a lane";
}

TEST(Composition, EncodesToTheSongsStoreSizes) {
  score::StoredScore stored;
  ASSERT_EQ(score::encodeScore(composed(), synth::InstrumentTable, content::kInstrumentCount, synth::PitchLists,
                               stored),
            "");
  EXPECT_EQ(stored.palettes.size(), 426u);
  EXPECT_EQ(stored.timing.size(), 3544u);
  EXPECT_EQ(stored.notes.size(), 3496u);
  int longDurations = 0;
  for (const score::Lane& lane : composed().lanes)
    for (const score::Event& e : lane.events) longDurations += e.ticks >= 128;
  EXPECT_EQ(longDurations, 48) << "each duration of 128 ticks or more takes two timing bytes";
}

}  // namespace
