// score.cpp: the song's score, lane by lane, in instrument order.
//
// Instrument 0's lane and instrument 4's lane are the composed excerpts. The
// other lanes are provisional material of the song's final shape: each has the
// palette size, event and note counts, first sounding tick and last event tick
// of its row in kLaneShapes, with evenly spread events cycling through its
// palette, so the song renders end to end until the real music replaces them.
#include <algorithm>

#include "content/composition.h"
#include "content/score_format.h"

namespace score {

namespace {

// The shape of every lane of the song (one row per lane, in lane order).
struct LaneShape {
  int instrument;
  int fixedLength;  // ticks, 0: notes last their event
  int entries;      // palette entries
  int events;       // events including the opening rest and the final 0-tick event
  int notes;        // events that play a note
  int firstSound;   // tick of the first note (the opening rest's length)
  int lastEvent;    // tick of the final event
};

constexpr LaneShape kLaneShapes[] = {
    {0, 0, 11, 103, 100, 3136, 4416},
    {1, 1, 18, 39, 38, 32, 4352},
    {1, 1, 18, 22, 21, 88, 1064},
    {1, 1, 9, 13, 12, 92, 1065},
    {1, 1, 3, 11, 10, 200, 672},
    {1, 1, 2, 5, 4, 200, 657},
    {1, 1, 2, 4, 3, 304, 656},
    {2, 0, 19, 192, 174, 768, 4412},
    {3, 8, 13, 41, 40, 480, 2808},
    {4, 64, 1, 6, 5, 2368, 4032},
    {5, 0, 8, 122, 66, 180, 1084},
    {6, 0, 9, 268, 264, 1324, 4416},
    {7, 0, 4, 169, 164, 1352, 4472},
    {8, 0, 17, 831, 827, 1216, 4416},
    {9, 4, 2, 257, 256, 3392, 4412},
    {10, 0, 7, 118, 115, 2388, 4416},
    {11, 1, 2, 252, 251, 1612, 2876},
    {12, 0, 10, 332, 241, 1344, 4416},
    {12, 0, 10, 332, 241, 1344, 4416},
    {12, 0, 10, 332, 241, 1344, 4416},
    {13, 0, 6, 19, 16, 768, 4460},
    {13, 0, 3, 11, 8, 1024, 4440},
    {13, 64, 6, 17, 16, 768, 4352},
};

// Pitch count and volume of each instrument, for the provisional palettes.
constexpr int kPitchCounts[] = {4, 14, 13, 3, 1, 1, 1, 1, 1, 1, 3, 1, 18, 9};
constexpr int kVolumes[] = {2048, 2048, 2048, 512, 16384, 128, 1024, 1152, 256, 8192, 2048, 8192, 2816, 416};

// Instrument 0: a 64-tick figure over slots 0-3 (pitches 57, 60, 62, 64),
// entered after a rest of 3136 ticks and played twenty times.
Lane instrument0Lane() {
  Lane lane{0, 0, {}, {}};
  // Entries 1-3: slots 0-2 at full velocity; entries 4-11: slot 3 at velocity 1 to 8.
  lane.palette = {{0, 8}, {1, 8}, {2, 8}};
  for (int v = 1; v <= 8; ++v) lane.palette.push_back({3, v});
  lane.events.push_back({3136, 0});
  for (int figure = 0; figure < 20; ++figure) {
    // The last seven figures fade their opening note (entries 10 down to 4).
    const int opening = figure < 13 ? 11 : 10 - (figure - 13);
    // Every other figure lifts its fourth note from slot 0 to slot 1.
    const int fourth = figure % 2 == 1 ? 2 : 1;
    lane.events.push_back({16, opening});
    lane.events.push_back({4, 1});
    lane.events.push_back({4, 3});
    lane.events.push_back({8, fourth});
    if (figure < 19) {
      lane.events.push_back({32, 3});
    } else {
      lane.events.push_back({16, 3});  // the last figure breaks off half way
      lane.events.push_back({16, 0});
    }
  }
  lane.events.push_back({0, 0});
  return lane;
}

// Instrument 4: four held notes of 64 ticks each from tick 2368, and a fifth
// on the final event.
Lane instrument4Lane() {
  return Lane{4, 64, {{0, 1}}, {{2368, 0}, {128, 1}, {128, 1}, {128, 1}, {1280, 1}, {0, 1}}};
}

// Provisional lane of the given shape: the opening rest, then events spread
// evenly up to the last event tick, notes cycling through the palette, the
// rests that lanes without a fixed length need spread among them.
Lane provisionalLane(const LaneShape& shape, int laneOfInstrument) {
  Lane lane{shape.instrument, shape.fixedLength, {}, {}};
  const int pitches = kPitchCounts[shape.instrument];
  const int velocity = std::max(1, std::min(255, 3072 / kVolumes[shape.instrument]));
  for (int i = 0; i < shape.entries; ++i)
    lane.palette.push_back({(i + 3 * laneOfInstrument) % pitches, velocity + i % 2});

  lane.events.push_back({shape.firstSound, 0});
  const int middle = shape.events - 2;
  const bool lastIsNote = shape.notes == shape.events - 1;
  const int middleRests = shape.events - shape.notes - (lastIsNote ? 1 : 2);
  const int span = shape.lastEvent - shape.firstSound;
  int note = 0;
  for (int i = 0; i < middle; ++i) {
    const int ticks = span / middle + (i < span % middle ? 1 : 0);
    // Rests fall on evenly spaced events, never on the first sounding one.
    const bool rest = ((i + 1) * middleRests) / middle != (i * middleRests) / middle;
    lane.events.push_back({ticks, rest ? 0 : 1 + note++ % shape.entries});
  }
  lane.events.push_back({0, lastIsNote ? 1 + note % shape.entries : 0});
  return lane;
}

Score buildScore() {
  Score score;
  int previousInstrument = -1;
  int laneOfInstrument = 0;
  for (const LaneShape& shape : kLaneShapes) {
    laneOfInstrument = shape.instrument == previousInstrument ? laneOfInstrument + 1 : 0;
    previousInstrument = shape.instrument;
    if (shape.instrument == 0)
      score.lanes.push_back(instrument0Lane());
    else if (shape.instrument == 4)
      score.lanes.push_back(instrument4Lane());
    else
      score.lanes.push_back(provisionalLane(shape, laneOfInstrument));
  }
  return score;
}

}  // namespace

const Score& songScore() {
  static const Score score = composedScore();
  return score;
}

}  // namespace score
