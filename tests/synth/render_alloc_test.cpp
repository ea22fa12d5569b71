// The song render allocates nothing: its plans, task lists and worker
// records are static. Counted over a whole render of a small made-up song
// at 1 and 2 threads (tests/alloc_count.h: the allocations of the code in
// this executable). Starting a worker may allocate once: the standard
// library's record of the thread's function.
#include <gtest/gtest.h>

#include "tests/alloc_count.h"
#include "tests/synth/small_song.h"
#include "tests/synth/test_render.h"

namespace {

synth::SongRender& render = testrender::render();

TEST(SynthRenderAllocations, AWholeRenderAllocatesOnlyItsThreads) {
  if (!alloc_count::kAvailable) GTEST_SKIP() << "allocation counting is off under a sanitizer";
  ASSERT_TRUE(alloc_count::hooksWork()) << "the counting hooks are not in place";

  synth::ensureRandomTable();
  const smallsong::Song song;
  // The fast kernels (line input kept over 65536 frames only, the rest
  // recomputed), and the literal ones.
  synth::setReverbKeptFrames(render, 65536);
  for (synth::KernelLevel level : {synth::bestKernelLevel(), synth::KernelLevel::Reference}) {
    synth::setKernelLevel(level);
    for (int threads : {1, 2}) {
      smallsong::rewind(render, song);
      render.setThreads(threads);
      alloc_count::start();
      render.render(smallsong::kFrames, -1);
      EXPECT_LE(alloc_count::stop(), threads - 1) << threads << " threads, " << synth::kernelLevelName(level);
    }
  }
  synth::setKernelLevel(synth::bestKernelLevel());
  synth::setReverbKeptFrames(render, 1 << 30);
  render.setThreads(0);
}

}  // namespace
