// Note mixing and the sequencer's walk through an instrument's streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "content/score_format.h"
#include "content/song_size.h"
#include "synth/synth.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

// The envelope of one note, with ramps whose every value is exact in binary.
TEST(SynthMixNote, AttackHoldAndRelease) {
  // The exact equality checks below rely on the floating-point state the synth sets here, so it is
  // set before any mixing.
  synth::setFpuDefaultState();
  struct Case {
    const char* name;
    float attack, release;
    int envelopeFrames;
    std::vector<double> expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The envelope is the lesser of a rising attack ramp from 0 and a falling release ramp from 1 -
  // D*release, clamped to 0..1. For the first case: the release starts at 1 + 8*0.5 = 5, attack is
  // 0.25t, so frames 4 to 8 are full, frame 9 gives 5 - 4.5 = 0.5 and frame 10 gives 0.
  const Case cases[] = {
      {"linear attack and release", 0.25f, -0.5f, 8, {0, .25, .5, .75, 1, 1, 1, 1, 1, .5, 0, 0}},
      {"infinite attack opens at frame 1", inf, -0.25f, 2, {0, 1, 1, .75, .5, .25, 0, 0}},
      {"no release rings on", 0.5f, 0.0f, 0, {0, .5, 1, 1, 1, 1}},
      {"zero length fades from the start", inf, -0.25f, 0, {0, .75, .5, .25, 0, 0}},
      // 1 - D*release loses its 1 to rounding, so the ramp reaches exactly 0
      // at frame D: the note sounds on frames 1 to D - 1.
      {"huge release cuts at the length", inf, -4.2535296e+37f, 3, {0, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const int frames = static_cast<int>(c.expected.size());
    // The slot is all 2.0 and the mix is prefilled with 1.0 so the result shows what was added.
    // The two extra mix entries after the note stay untouched if mixNote writes only `frames`
    // stereo pairs.
    std::vector<double> slot(2 * frames, 2.0), mix(2 * frames + 2, 1.0);
    synth::mixNote(slot.data(), frames, 3.0, c.envelopeFrames, c.release, c.attack, mix.data());
    for (int t = 0; t < frames; ++t) {
      // Each frame adds slot 2.0 times gain 3.0 times the envelope onto the 1.0 already in the
      // mix, hence 1 + 6*env.
      EXPECT_EQ(mix[2 * t], 1.0 + 6.0 * c.expected[t]) << c.name << ", frame " << t;
      EXPECT_EQ(mix[2 * t + 1], mix[2 * t]) << c.name << ", frame " << t;
    }
    EXPECT_EQ(mix[2 * frames], 1.0) << c.name << ": wrote past the note";
  }
}

// renderInstrument on a fixture instrument and streams: two pitches, two
// lanes, notes of 64 frames.
class SynthSequencer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { synth::ensureRandomTable(); }
  // Resetting before and after keeps one test's cursors and dry mix from leaking into the next.
  void SetUp() override { app::songRender().reset(); }
  void TearDown() override { app::songRender().reset(); }

  // The slopes, 64-frame length and volume 100 are repeated by hand in the `add` lambda and the
  // gains below; change them together.
  synth::Instrument instrument() const {
    synth::Instrument in{};
    in.layerCount = 2;
    in.partialsPerLayer = 3;
    in.randomBase = 40;
    in.layerSpread = 12;
    in.decayBase = 0.5f;
    in.detune = 0.25f;
    in.saturation = 1.0f;
    in.noteFrames = 64;
    in.releaseSlope = -0.5f;
    in.attackSlope = 0.125f;
    in.volume = 100.0f;
    return in;
  }

  // `stored` must outlive the render, since the palette, timing and note cursors point into its
  // vectors.
  void render(const synth::Instrument& in, const uint8_t* pitchList, const score::Score& s) {
    ASSERT_EQ(score::encodeScore(s, &in, 1, pitchList, stored), "");
    app::songRender().state.instrumentCursor = &in;
    app::songRender().state.pitchCursor = pitchList;
    app::songRender().state.paletteCursor = stored.palettes.data();
    app::songRender().state.timingCursor = stored.timing.data();
    app::songRender().state.noteCursor = stored.notes.data();
    synth::setFpuDefaultState();
    synth::renderInstrument(app::songRender());
  }

  // The rendered voice of `pitch`, one value per frame.
  static std::vector<double> voice(const synth::Instrument& in, int pitch) {
    // Slots hold interleaved stereo, two doubles per frame; only the left value is kept.
    std::vector<double> slot(2 * in.noteFrames);
    synth::renderVoice(app::songRender(), pitch, in, slot.data());
    std::vector<double> mono(in.noteFrames);
    for (int t = 0; t < in.noteFrames; ++t) mono[t] = slot[2 * t];
    return mono;
  }

  score::StoredScore stored;
};

TEST_F(SynthSequencer, LanesRestartAtZeroAndNotesAdd) {
  const synth::Instrument in = instrument();
  const uint8_t pitches[] = {45, 7, 0x81};  // 45, 52; two lanes
  score::Score s;
  // fixedLength 0: each note's envelope lasts its own event (3 ticks here,
  // 5670 frames, longer than the note, so only the attack shapes it).
  s.lanes.push_back({0, 0, {{0, 2}, {1, 3}}, {{1, 1}, {2, 0}, {1, 2}, {0, 0}}});
  // fixedLength 0 as well; its final event plays a note with D = 0.
  s.lanes.push_back({0, 0, {{1, 1}}, {{1, 0}, {0, 1}}});
  // A local copy is rendered so the instrument cursor can be checked against the address just past
  // it.
  const synth::Instrument copy = in;
  render(copy, pitches, s);

  const std::vector<double> v45 = voice(in, 45), v52 = voice(in, 52);
  std::vector<double> expected(4 * 1890 + 64, 0.0);
  auto add = [&](const std::vector<double>& v, int frame, double gain, int D) {
    // This replays mixNote's envelope with this instrument's slopes. With D = 1890 the release
    // ramp starts near 946 and never drops below 1 in 64 frames, so the envelope is 0.125t up to
    // frame 8. With D = 0 it gives 0, then 0.125 at frame 1, then 0.
    double r = 1.0 - D * -0.5, a = 0.0;
    for (int t = 0; t < 64; ++t) {
      const double env = std::min(std::max(std::min(r, a), 0.0), 1.0);
      expected[frame + t] += v[t] * gain * env;
      r += -0.5;
      a += 0.125;
    }
  };
  // Gains are velocity times the instrument's volume 100: velocity 2 gives 200 and velocity 3
  // gives 300.
  add(v45, 0, 200.0, 1890);       // lane 1, event 0: entry 1 (slot 0, velocity 2)
  add(v52, 3 * 1890, 300.0, 1890);  // lane 1, event 2: entry 2 (slot 1, velocity 3)
  add(v52, 1890, 100.0, 0);       // lane 2 restarts at 0; its last event at tick 1
  // Both channels must match the mono expectation exactly; ASSERT stops at the first bad frame.
  for (size_t f = 0; f < expected.size(); ++f) {
    ASSERT_EQ(app::songRender().dry[2 * f], expected[f]) << "frame " << f;
    ASSERT_EQ(app::songRender().dry[2 * f + 1], expected[f]) << "frame " << f;
  }
  // The first frame of every note is silent.
  for (int f : {0, 1890, 3 * 1890}) EXPECT_EQ(app::songRender().dry[2 * f], 0.0) << "frame " << f;
  // All cursors moved past the instrument's data.
  EXPECT_EQ(app::songRender().state.instrumentCursor, &copy + 1);
  EXPECT_EQ(app::songRender().state.pitchCursor, pitches + 3);
  EXPECT_EQ(app::songRender().state.paletteCursor, stored.palettes.data() + stored.palettes.size());
  EXPECT_EQ(app::songRender().state.timingCursor, stored.timing.data() + stored.timing.size());
  EXPECT_EQ(app::songRender().state.noteCursor, stored.notes.data() + stored.notes.size());
}

TEST_F(SynthSequencer, FixedLengthOverridesTheEventLength) {
  synth::Instrument in = instrument();
  // With release -0.001, a note of envelope length D fades from frame D and is silent from D +
  // 1000. That lands inside 3000 frames for D = 1890 but not for D = 189000. The infinite attack
  // opens at frame 1.
  in.releaseSlope = -0.001f;
  in.noteFrames = 3000;
  in.attackSlope = std::numeric_limits<float>::infinity();
  const uint8_t pitches[] = {50, 0x80};
  struct Case {
    int fixedLength;
    int eventTicks;
    int envelopeFrames;
  };
  // A nonzero fixedLength sets the envelope to one tick (1890 frames) whatever the event's length.
  // With 0, a 100-tick event gives 100 * 1890.
  const Case cases[] = {{0, 1, 1890}, {1, 100, 1890}, {0, 100, 189000}};
  for (const Case& c : cases) {
    // Each case renders into a fresh dry mix, since renders add into it and move the cursors.
    app::songRender().reset();
    score::Score s;
    s.lanes.push_back({0, c.fixedLength, {{0, 1}}, {{c.eventTicks, 1}, {0, 0}}});
    const synth::Instrument copy = in;
    render(copy, pitches, s);
    std::vector<double> slot(2 * in.noteFrames), expected(2 * in.noteFrames, 0.0);
    synth::renderVoice(app::songRender(), 50, in, slot.data());
    // Gain 100 is velocity 1 times volume 100.
    synth::mixNote(slot.data(), in.noteFrames, 100.0, c.envelopeFrames, in.releaseSlope, in.attackSlope,
                   expected.data());
    for (int t = 0; t < in.noteFrames; ++t)
      ASSERT_EQ(app::songRender().dry[2 * t], expected[2 * t]) << "fixedLength " << c.fixedLength << ", frame " << t;
  }
}

TEST_F(SynthSequencer, SkippingAnInstrumentMovesTheCursorsLikeRenderingIt) {
  // The state is kept to check that a reset puts the pitch cursor at the start of the pitch lists.
  const synth::SynthState start = app::songRender().state;
  for (int k = 0; k < content::kInstrumentCount; ++k) synth::skipInstrument(app::songRender().state);
  const score::SongStores& stores = score::songStores();
  EXPECT_EQ(app::songRender().state.instrumentCursor, synth::InstrumentTable + content::kInstrumentCount);
  EXPECT_EQ(app::songRender().state.pitchCursor, synth::PitchLists + sizeof synth::PitchLists);
  EXPECT_EQ(app::songRender().state.paletteCursor, stores.palettes + stores.paletteBytes);
  EXPECT_EQ(app::songRender().state.timingCursor, stores.timing + stores.timingBytes);
  EXPECT_EQ(app::songRender().state.noteCursor, stores.notes + stores.noteBytes);
  // Skipping renders nothing into the dry mix.
  EXPECT_EQ(app::songRender().dry[2 * 3136 * 1890 + 2], 0.0);
  EXPECT_EQ(start.pitchCursor, synth::PitchLists);
}

TEST(SynthConvert, ClampsThenRoundsToEven) {
  synth::setFpuDefaultState();
  struct Case {
    double sum;
    int16_t sample;
  };
  // Sums are clamped to ±32767, so -32768 becomes -32767, and halves round to even: 0.5 gives 0,
  // 1.5 and 2.5 give 2, and 32766.5 gives 32766.
  const Case cases[] = {{40000.0, 32767},  {-40000.0, -32767}, {32766.5, 32766}, {-0.5, 0},   {0.5, 0},
                        {1.5, 2},          {2.5, 2},           {-2.5, -2},       {-32768.0, -32767},
                        {32767.0, 32767},  {-1.4999, -1},      {1e300, 32767},   {-0.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(synth::convertSample(c.sum), c.sample) << c.sum;
}

}  // namespace
