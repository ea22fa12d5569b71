// The reverb with every pass's input computed ahead (what the floor
// benchmark times) gives the literal passes' bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "synth/voice_fast.h"
#include "tests/host/bit_compare.h"
#include "tests/synth/literal_reverb.h"
#include "tests/synth/test_render.h"

namespace {

synth::SongRender& render = testrender::render();

// The literal passes over the test signal, from a cleared reverb, which is
// left cleared for the order of work under test.
struct Reference {
  std::vector<double> dry = literalreverb::drySignal();
  literalreverb::Result literal;
  Reference() {
    synth::ensureRandomTable();
    synth::setFpuDefaultState();
    literal = literalreverb::literalPasses(render, dry);
    literalreverb::clear(render);
  }
  // What the passes left against the literal ones: wet signal, comb line, filter states.
  void expectLiteral(const std::vector<double>& wet, const std::string& what) const {
    EXPECT_EQ(firstDifference(wet, literal.wet), -1) << what;
    EXPECT_EQ(firstDifference(literalreverb::combLine(render), literal.line), -1) << what;
    EXPECT_EQ(firstDifference(literalreverb::filterStates(render), literal.states), -1) << what;
  }
};

TEST(SynthReverbGiven, PassesOnGivenInputStatesMatchTheLiteralOnes) {
  const Reference ref;
  const int frames = literalreverb::kFrames;
  std::vector<unsigned char> input(synth::kReverbInputBytes * static_cast<size_t>(frames));
  std::vector<double> wet(ref.dry.size(), 0.0);
  const int head = synth::reverbInputStates(render, ref.dry.data(), frames, input.data());
  ASSERT_GT(head, 0) << "the later passes' input states never meet the first pass's";
  synth::reverbPassesGiven(render, input.data(), head, wet.data(), frames);
  ref.expectLiteral(wet, "given input");
}

// The first pass's line input kept in a lent buffer, in the reverb's own
// array, or in neither (recomputed by every pass): the literal bits
// wherever it lives, while the lender overwrites each byte as soon as its
// terms allow and never sees a byte beyond the ones it lent touched.
TEST(SynthReverbKept, KeptInputGivesTheLiteralBitsWhereverItLives) {
  const Reference ref;
  const int frames = literalreverb::kFrames;
  const size_t bytes = synth::kReverbInputBytes;

  struct Case {
    const char* what;
    size_t lentBytes;
    int keptLimit;
    int readBack;
  };
  const Case cases[] = {
      {"nothing lent", 0, 1 << 30, frames},
      {"40 % lent", 4 * static_cast<size_t>(frames), 1 << 30, frames},
      {"all lent", bytes * frames, 1 << 30, frames},
      {"a few frames lent", 25 * bytes + 3, 1 << 30, frames},
      {"40 % lent, 65536 kept", 4 * static_cast<size_t>(frames), 65536, 65536},
      {"nothing lent, 70000 kept", 0, 70000, 65536},
      {"all lent, 139264 kept", bytes * frames, 139264, 139264},
  };
  constexpr size_t kGuard = 64;
  struct Lender {
    std::vector<unsigned char> bytes;
    size_t lent;
    int overwritten = 0;  // frames of the last pass reported
  };
  for (const Case& c : cases) {
    literalreverb::clear(render);
    synth::setReverbKeptFrames(render, c.keptLimit);
    std::vector<double> wet(ref.dry.size(), 0.0);
    Lender lender{std::vector<unsigned char>(c.lentBytes + kGuard, 0xCD), c.lentBytes};
    auto progress = [](int pass, int done, void* context) {
      Lender& l = *static_cast<Lender*>(context);
      if (pass != synth::kCombCount - 1) return;
      // Byte b is the lender's again once the last pass reported more than b / 10 frames.
      const size_t free = std::min(l.lent, synth::kReverbInputBytes * static_cast<size_t>(done));
      std::fill(l.bytes.begin(), l.bytes.begin() + static_cast<std::ptrdiff_t>(free), 0xEE);
      l.overwritten = done;
    };
    const synth::ReverbFollow follow{nullptr, progress, &lender, c.lentBytes ? lender.bytes.data() : nullptr,
                                     c.lentBytes};
    synth::reverbPassesFollowing(render, ref.dry.data(), true, wet.data(), frames, &follow);
    ref.expectLiteral(wet, c.what);
    EXPECT_EQ(synth::reverbReadBackFrames(render), c.readBack) << c.what;
    EXPECT_EQ(lender.overwritten, frames) << c.what;
    EXPECT_TRUE(std::all_of(lender.bytes.end() - kGuard, lender.bytes.end(), [](unsigned char b) { return b == 0xCD; }))
        << c.what << ": a byte beyond the lent ones was written";
  }
  synth::setReverbKeptFrames(render, 1 << 30);
}

}  // namespace
