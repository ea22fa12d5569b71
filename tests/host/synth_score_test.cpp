// The score's byte formats (pitch lists, palettes, durations, notes), the
// encoder's checks, and the shape of the song's score.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "content/score_format.h"
#include "content/song_size.h"
#include "synth/synth.h"
#include "tests/host/lane_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes each song instrument's pitch list and checks its pitches and lane count. It then encodes
// every row again and requires the joined result to equal the stored PitchLists bytes exactly, so
// the reader and the encoder must stay inverse over the whole table.
TEST(SynthPitchList, SongListsDecodeToTheirPitchesAndLanes) {
  struct Row {
    std::vector<int> pitches;
    int lanes;
  };
  // One row per instrument, in table order. Only instruments 1, 12 and 13 span several lanes: 6, 3
  // and 3.
  const Row rows[content::kInstrumentCount] = {
      {{57, 60, 62, 64}, 1},
      {{63, 66, 68, 70, 73, 75, 78, 80, 81, 82, 85, 87, 90, 94}, 6},
      {{54, 56, 58, 61, 63, 66, 68, 70, 73, 75, 78, 80, 82}, 1},
      {{0, 12, 24}, 1},
      {{60}, 1},
      {{36}, 1},
      {{24}, 1},
      {{48}, 1},
      {{60}, 1},
      {{84}, 1},
      {{69, 71, 72}, 1},
      {{57}, 1},
      {{5, 6, 8, 9, 10, 11, 13, 15, 17, 18, 20, 21, 22, 23, 25, 27, 30, 32}, 3},
      {{18, 20, 22, 30, 32, 34, 42, 44, 46}, 3},
  };
  const auto lists = score::decodePitchLists(synth::PitchLists, content::kInstrumentCount);
  for (int k = 0; k < content::kInstrumentCount; ++k) {
    EXPECT_EQ(lists[k].pitches, rows[k].pitches) << "instrument " << k;
    EXPECT_EQ(lists[k].lanes, rows[k].lanes) << "instrument " << k;
    // The encoder gives back the stored bytes.
    Bytes encoded;
    // An empty string from an encoder means success; any other string is the reason it refused.
    ASSERT_EQ(score::encodePitchList(rows[k].pitches, rows[k].lanes, encoded), "");
    if (k == 0) {
      // Traced: 0x39 is pitch 57, steps of 3, 2 and 2 give 60, 62 and 64, and 0x80 closes the list
      // with one lane.
      EXPECT_EQ(encoded, (Bytes{0x39, 0x03, 0x02, 0x02, 0x80}));
    }
  }
  Bytes all;
  // encodePitchList appends to its output, so every row lands in one buffer in instrument order.
  for (const Row& r : rows) score::encodePitchList(r.pitches, r.lanes, all);
  EXPECT_EQ(all, Bytes(std::begin(synth::PitchLists), std::end(synth::PitchLists)));
}

TEST(SynthPitchList, EdgeListsAndTerminators) {
  struct Case {
    Bytes bytes;
    std::vector<int> pitches;
    int lanes;
    size_t consumed;
  };
  // Bytes read as signed steps from 0: a byte ends the list where it would take the sum below
  // zero, and its low seven bits plus one give the lanes. 0x85 is -123, so from 0 it ends the list
  // with 6 lanes. 0xF6 takes 100 to 90, and 0x9B would reach -11, so it ends the list with 28
  // lanes.
  const Case cases[] = {
      {{0x80, 0x11}, {}, 1, 1},                 // no pitches, one lane
      {{0x00, 0x00, 0x85}, {0, 0}, 6, 3},       // pitch 0 twice
      {{0x64, 0xF6, 0x9B}, {100, 90}, 28, 3},   // a negative step is a pitch while the sum stays >= 0
  };
  for (const Case& c : cases) {
    score::PitchListReader reader{c.bytes.data()};
    std::vector<int> pitches;
    int p;
    while (reader.next(p)) pitches.push_back(p);
    EXPECT_EQ(pitches, c.pitches);
    EXPECT_EQ(reader.lanes, c.lanes);
    // The count includes the terminator but not the byte after it, as the 0x11 in the first case
    // shows.
    EXPECT_EQ(static_cast<size_t>(reader.cursor - c.bytes.data()), c.consumed);
  }
  Bytes out;
  // As a step, the six-lane terminator 0x85 is -123. From 124 the sum stays at 1, so a reader
  // would take it as one more pitch.
  EXPECT_NE(score::encodePitchList({124}, 6, out), "") << "0x85 cannot take 124 below zero";
  EXPECT_NE(score::encodePitchList({0, 200}, 1, out), "") << "a step of 200 does not fit a byte";
}

// Layout: a fixed-length byte, then one pair of slot delta and velocity per entry, then an end
// byte. Slots run 0, 1, 2, 3 and stay at 3 under deltas of 0. The final 0x80 takes 3 to 131, which
// ends the palette.
TEST(SynthPalette, ExamplePaletteDecodesAndEncodes) {
  const Bytes stored = {0x00, 0x00, 0x08, 0x01, 0x08, 0x01, 0x08, 0x01, 0x01, 0x00, 0x02, 0x00,
                        0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x80, 0x55};
  const std::vector<score::PaletteEntry> entries = {{0, 8}, {1, 8}, {2, 8}, {3, 1}, {3, 2}, {3, 3},
                                                     {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}};
  const uint8_t* cursor = stored.data();
  score::DecodedPalette palette;
  score::readPalette(cursor, palette);
  EXPECT_EQ(cursor - stored.data(), 24);  // 2m + 2 bytes; the byte after is not read
  EXPECT_EQ(palette.fixedLength, 0);
  ASSERT_EQ(palette.count, 11);
  // Decoded entries are indexed from 1, so entries[n] holds the n-th stored pair.
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(palette.entries[n].slot, entries[n - 1].slot) << "entry " << n;
    EXPECT_EQ(palette.entries[n].velocity, entries[n - 1].velocity) << "entry " << n;
  }
  Bytes encoded;
  ASSERT_EQ(score::encodePalette(0, entries, encoded), "");
  EXPECT_EQ(encoded, Bytes(stored.begin(), stored.begin() + 24));
}

// The first pair counts as an entry even with slot 0x90. From the second pair on, the running slot
// is kept modulo 256, and a value of 128 or more ends the palette. Third case: 0x7F gives 127, 127
// + 0x82 wraps to 1, and 1 + 0x80 = 129 ends it.
TEST(SynthPalette, TheEndIsTestedFromTheSecondEntryOn) {
  struct Case {
    Bytes bytes;
    std::vector<score::PaletteEntry> entries;
  };
  const Case cases[] = {
      {{0x07, 0x90, 0x01, 0x70, 0x02, 0x80}, {{0x90, 1}, {0, 2}}},  // first slot byte 0x90 is an entry
      {{0x00, 0x05, 0x09, 0x7B}, {{5, 9}}},                         // 5 + 0x7B = 128 ends it
      {{0x40, 0x7F, 0x03, 0x82, 0x04, 0x80}, {{127, 3}, {1, 4}}},   // deltas wrap modulo 256
  };
  for (const Case& c : cases) {
    const uint8_t* cursor = c.bytes.data();
    score::DecodedPalette palette;
    score::readPalette(cursor, palette);
    EXPECT_EQ(cursor, c.bytes.data() + c.bytes.size());
    EXPECT_EQ(palette.fixedLength, c.bytes[0]);
    ASSERT_EQ(palette.count, static_cast<int>(c.entries.size()));
    for (int n = 1; n <= palette.count; ++n) {
      EXPECT_EQ(palette.entries[n].slot, c.entries[n - 1].slot);
      EXPECT_EQ(palette.entries[n].velocity, c.entries[n - 1].velocity);
    }
  }
}

// A byte below 0x80 is the tick count itself. Otherwise two bytes give (0xFF minus the first)
// times 256, plus the second: 0xF3, 0x40 is 12 * 256 + 64 = 3136, and 0x80, 0xFF is 127 * 256 +
// 255 = 32767, the largest count.
TEST(SynthDuration, OneAndTwoByteForms) {
  struct Case {
    Bytes bytes;
    int ticks;
    bool canonical;  // the encoder writes these bytes for these ticks
  };
  // 0xFF, 0x05 decodes to 5, but the encoder writes 5 as one byte, so that case is not canonical.
  // 128 is the smallest count that needs both bytes.
  const Case cases[] = {
      {{0xFF, 0x05}, 5, false}, {{0xFE, 0x00}, 256, true}, {{0x7F}, 127, true},  {{0xF3, 0x40}, 3136, true},
      {{0xFF, 0x80}, 128, true}, {{0x00}, 0, true},        {{0x80, 0xFF}, 32767, true},
  };
  for (const Case& c : cases) {
    const uint8_t* cursor = c.bytes.data();
    EXPECT_EQ(score::readDuration(cursor), c.ticks);
    EXPECT_EQ(cursor, c.bytes.data() + c.bytes.size());
    Bytes encoded;
    ASSERT_EQ(score::encodeDuration(c.ticks, encoded), "");
    if (c.canonical) {
      EXPECT_EQ(encoded, c.bytes) << c.ticks << " ticks";
    }
  }
  Bytes out;
  // 32768 is one past the two-byte maximum, and negative counts have no form at all.
  EXPECT_NE(score::encodeDuration(32768, out), "");
  EXPECT_NE(score::encodeDuration(-1, out), "");
}

// A one-instrument fixture for the encoder's checks: pitches 57 and 60,
// 65536-frame notes, one lane.
class SynthEncoder : public ::testing::Test {
 protected:
  // A member copy, so setting noteFrames in SetUp leaves InstrumentTable as it is.
  synth::Instrument instrument{};
  // The fixture's pitch list: 57, a step of 3 to 60, and a terminator for one lane.
  const uint8_t pitches[3] = {0x39, 0x03, 0x80};
  score::Score fixture;
  void SetUp() override {
    instrument = synth::InstrumentTable[1];
    instrument.noteFrames = 65536;
    // One lane of instrument 0 with fixed length 0. Palette pairs are (slot, velocity) and events
    // are (ticks, entry). Entry 0 is a rest, and the final event carries 0 ticks.
    fixture.lanes = {{0, 0, {{0, 10}, {1, 20}}, {{100, 0}, {3, 1}, {200, 2}, {0, 0}}}};
  }
  std::string encode(const score::Score& s, score::StoredScore& out) {
    return score::encodeScore(s, &instrument, 1, pitches, out);
  }
};

TEST_F(SynthEncoder, EncodesAValidLane) {
  score::StoredScore out;
  ASSERT_EQ(encode(fixture, out), "");
  // Fixed length 0, slot delta 0 with velocity 10, delta 1 with velocity 20, then 0x80, which
  // takes slot 1 to 129 and ends the palette.
  EXPECT_EQ(out.palettes, (Bytes{0x00, 0x00, 10, 0x01, 20, 0x80}));
  // 200 is above 127, so it takes the two-byte form 0xFF, 200; the other durations fit one byte
  // each.
  EXPECT_EQ(out.timing, (Bytes{100, 3, 0xFF, 200, 0}));
  EXPECT_EQ(out.notes, (std::vector<int8_t>{0, 1, 2, 0}));
}

// Each case changes a copy of the fixture by one fault and requires a non-empty refusal. The
// lane-count cases also fix the exact wording.
TEST_F(SynthEncoder, RejectsScoresTheFormatCannotHold) {
  struct Case {
    const char* fault;
    void (*mutate)(score::Score&);
    const char* reason = nullptr;  // what the refusal says, where the author needs it named
  };
  const Case cases[] = {
      {"slot beyond the pitches", [](score::Score& s) { s.lanes[0].palette[1].slot = 2; }},
      {"entry beyond the palette", [](score::Score& s) { s.lanes[0].events[1].entry = 3; }},
      {"last event with ticks", [](score::Score& s) { s.lanes[0].events.back().ticks = 4; }},
      {"zero ticks before the end", [](score::Score& s) { s.lanes[0].events[1].ticks = 0; }},
      {"note ending after the song", [](score::Score& s) { s.lanes[0].events[0].ticks = 4550; }},
      {"duration too long", [](score::Score& s) { s.lanes[0].events[2].ticks = 40000; }},
      {"velocity above 255", [](score::Score& s) { s.lanes[0].palette[0].velocity = 256; }},
      {"empty palette", [](score::Score& s) { s.lanes[0].palette.clear(); }},
      {"lane of the wrong instrument", [](score::Score& s) { s.lanes[0].instrument = 1; },
       "instrument 0 has 1 lanes in its pitch list and 0 in the score"},
      {"one lane too many", [](score::Score& s) { s.lanes.push_back(s.lanes[0]); },
       "instrument 0 has 1 lanes in its pitch list and 2 in the score"},
      {"no lanes", [](score::Score& s) { s.lanes.clear(); },
       "instrument 0 has 1 lanes in its pitch list and 0 in the score"},
  };
  for (const Case& c : cases) {
    score::Score s = fixture;
    c.mutate(s);
    score::StoredScore out;
    const std::string reason = encode(s, out);
    EXPECT_NE(reason, "") << c.fault;
    if (c.reason != nullptr) EXPECT_EQ(reason, c.reason) << c.fault;
  }
}

// The song's score has the fixed shape of its lanes (the lane table's rows), whatever the music.
TEST(SynthSongScore, LanesHaveTheSongsShape) {
  const score::Score& song = score::songScore();
  ASSERT_EQ(song.lanes.size(), std::size(kLaneTable));
  for (size_t i = 0; i < song.lanes.size(); ++i) {
    const score::Lane& lane = song.lanes[i];
    const LaneRow& s = kLaneTable[i];
    SCOPED_TRACE("lane " + std::to_string(i));
    EXPECT_EQ(lane.instrument, s.instrument);
    EXPECT_EQ(lane.fixedLength, s.fixedLength);
    EXPECT_EQ(static_cast<int>(lane.palette.size()), s.entries);
    ASSERT_EQ(static_cast<int>(lane.events.size()), s.events);
    // tick sums the durations before the current event, so firstSound is the start of the first
    // event with entry >= 1. Because the final event has 0 ticks, the full sum is where the last
    // event starts.
    int notes = 0, tick = 0, firstSound = -1;
    for (const score::Event& e : lane.events) {
      if (e.entry >= 1) {
        ++notes;
        if (firstSound < 0) firstSound = tick;
      }
      if (e.ticks != 0) tick += e.ticks;
    }
    EXPECT_EQ(notes, s.notes);
    EXPECT_EQ(firstSound, s.firstSound);
    EXPECT_EQ(tick, s.lastEvent);
    EXPECT_LE(lane.events[0].entry, 0) << "every lane opens with a rest";
  }
  // The three lanes of instrument 12 play one event list (chords).
  EXPECT_EQ(song.lanes[17].events.size(), song.lanes[18].events.size());
  for (size_t e = 0; e < song.lanes[17].events.size(); ++e) {
    EXPECT_EQ(song.lanes[17].events[e].ticks, song.lanes[18].events[e].ticks);
    EXPECT_EQ(song.lanes[17].events[e].entry, song.lanes[19].events[e].entry);
  }
  const score::SongStores& stores = score::songStores();
  EXPECT_EQ(stores.paletteBytes, 426u);
  EXPECT_EQ(stores.noteBytes, 3496u);
}

// Spot checks of composed material. Lane 0 rests 3136 ticks (the two-byte example 0xF3, 0x40
// above) before a five-event figure.
TEST(SynthSongScore, ComposedExcerpts) {
  const score::Score& song = score::songScore();
  const score::Lane& zero = song.lanes[0];
  EXPECT_EQ(zero.events[0].ticks, 3136);
  const score::Event figure[5] = {{16, 11}, {4, 1}, {4, 3}, {8, 1}, {32, 3}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(zero.events[1 + i].ticks, figure[i].ticks) << "figure event " << i;
    EXPECT_EQ(zero.events[1 + i].entry, figure[i].entry) << "figure event " << i;
  }
  const score::Lane& four = song.lanes[9];
  // Lane 9 is compared only as sound or rest per event, 1 for any entry >= 1, so its palette
  // indices may change without failing this.
  const score::Event lane4[6] = {{2368, 0}, {128, 1}, {128, 1}, {128, 1}, {1280, 1}, {0, 1}};
  ASSERT_EQ(four.events.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(four.events[i].ticks, lane4[i].ticks) << "event " << i;
    EXPECT_EQ(four.events[i].entry >= 1 ? 1 : 0, lane4[i].entry) << "event " << i;
  }
}

}  // namespace
