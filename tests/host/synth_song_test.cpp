// The whole song: suites named SongLong* render it (label "long").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "content/content.h"
#include "content/score_format.h"
#include "content/song_size.h"
#include "goldens.h"
#include "synth/sha256.h"
#include "synth/synth.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

TEST(SynthSha256, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: two tail blocks
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const Case& c : cases) EXPECT_EQ(synth::sha256Hex(c.input.data(), c.input.size()), c.digest);
}

// The README quotes the song's digest for anyone to compare a build with; it
// must be the golden one.
TEST(SynthGoldens, ReadmeQuotesTheGoldenSongDigest) {
  std::ifstream in(DEMO_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(readme, match, std::regex("sha256: ([0-9a-f]{64})"))) << "no digest in README.md";
  const std::string golden = goldens::stored("song");
  ASSERT_EQ(golden.size(), 64u) << "no song digest in tests/goldens/synth.txt";
  EXPECT_EQ(match[1].str(), golden) << "README.md quotes another digest than tests/goldens/synth.txt";
}

// Frame just after the last note of the song ends.
int64_t endOfLastNote() {
  const score::Score& song = score::songScore();
  int64_t end = 0;
  for (const score::Lane& lane : song.lanes) {
    int64_t frame = 0;
    for (const score::Event& e : lane.events) {
      if (e.entry >= 1)
        end = std::max<int64_t>(end, frame + synth::InstrumentTable[lane.instrument].noteFrames);
      frame += int64_t{e.ticks} * synth::kFramesPerTick;
    }
  }
  return end;
}

// The render plans the whole score in static storage: the song stays within
// its limits, and planning leaves the cursors where they were.
TEST(SynthSongPlan, TheSongFitsTheRendersStaticPlan) {
  app::songRender().reset();
  const synth::SynthState before = app::songRender().state;
  const synth::SongPlanSize size = synth::songPlanSize(app::songRender(), content::song());
  EXPECT_EQ(app::songRender().state.noteCursor, before.noteCursor);
  EXPECT_EQ(app::songRender().state.instrumentCursor, before.instrumentCursor);
  EXPECT_EQ(size.pitches, 71);
  EXPECT_EQ(size.notes, 3113);
  EXPECT_LE(size.pitches, synth::kMaxSongPitches);
  EXPECT_LE(size.notes, synth::kMaxSongNotes);
  EXPECT_LE(size.ramps, synth::kMaxSongRamps);
  EXPECT_LE(size.rampDoubles, synth::kMaxRampDoubles);
  EXPECT_GT(size.ramps, 0);
  EXPECT_EQ(synth::songLimitExceeded(app::songRender(), content::song(), content::kSongFrames), "");
  EXPECT_EQ(app::songRender().state.noteCursor, before.noteCursor);
}

TEST(SongLong, RendersDeterministicallyWithAMonoDryMixAndAStereoReverb) {
  synth::ensureRandomTable();
  app::songRender().reset();
  app::songRender().render(content::kSongFrames);
  const std::string first = synth::sha256Hex(app::songRender().output, content::kSongBytes);
  goldens::expectDigest("song", first);

  // Every instrument is mono: both channels of DryMix agree at every frame.
  int64_t mismatched = 0;
  for (int f = 0; f < content::kSongFrames; ++f) mismatched += app::songRender().dry[2 * f] != app::songRender().dry[2 * f + 1];
  EXPECT_EQ(mismatched, 0);
  // The reverb alone makes the channels differ.
  int64_t stereo = 0;
  for (int f = 0; f < content::kSongFrames; ++f) stereo += app::songRender().wet[2 * f] != app::songRender().wet[2 * f + 1];
  EXPECT_GT(stereo, content::kSongFrames / 2);
  // After the last note only the reverb's tail remains.
  const int64_t end = endOfLastNote();
  ASSERT_LT(end, content::kSongFrames);
  EXPECT_TRUE(std::all_of(app::songRender().dry + 2 * end, app::songRender().dry + content::kSongSamples,
                          [](double v) { return v == 0.0; }));
  // The output is the converted sum, and it is not silence.
  int64_t wrong = 0, loud = 0;
  for (int i = 0; i < content::kSongSamples; ++i) {
    wrong += app::songRender().output[i] != synth::convertSample(app::songRender().dry[i] + app::songRender().wet[i]);
    loud += app::songRender().output[i] > 1000 || app::songRender().output[i] < -1000;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(loud, content::kSongSamples / 10);
  EXPECT_EQ(*std::min_element(app::songRender().output, app::songRender().output + content::kSongSamples) >= -32767, true);

  app::songRender().reset();
  app::songRender().render(content::kSongFrames);
  EXPECT_EQ(synth::sha256Hex(app::songRender().output, content::kSongBytes), first);
  app::songRender().reset();
}

}  // namespace

namespace {

// The reverb hears instruments 0 to 5 only: the song's WetMix equals the
// reverb of those six rendered alone, although instruments 6 to 13 sound at
// the same time as them.
TEST(SongLong, DryInstrumentsNeverReachTheReverb) {
  synth::ensureRandomTable();
  app::songRender().reset();
  app::songRender().render(content::kSongFrames);
  const std::vector<double> wet(app::songRender().wet, app::songRender().wet + content::kSongSamples);
  std::vector<float> dry(content::kSongFrames);  // left channel of the full dry mix (mono)
  for (int f = 0; f < content::kSongFrames; ++f) dry[size_t(f)] = float(app::songRender().dry[2 * f]);

  app::songRender().reset();
  synth::setFpuDefaultState();
  for (int i = 0; i < synth::kReverbInstruments; ++i) synth::renderInstrument(app::songRender());
  // Frames where both groups sound.
  int64_t together = 0;
  for (int f = 0; f < content::kSongFrames; ++f) {
    const double first = app::songRender().dry[2 * f];
    together += first != 0 && std::fabs(dry[size_t(f)] - first) > 1e-3 * (1 + std::fabs(first));
  }
  EXPECT_GT(together, content::kSongFrames / 10);
  synth::applyReverb(app::songRender(), content::kSongFrames);
  int64_t differ = 0;
  for (int i = 0; i < content::kSongSamples; ++i) differ += app::songRender().wet[i] != wet[size_t(i)];
  EXPECT_EQ(differ, 0);
  app::songRender().reset();
}

}  // namespace
