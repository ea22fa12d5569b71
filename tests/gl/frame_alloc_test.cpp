// The frame loop allocates nothing: drawing frames of every scene kind, on
// the real driver, makes no heap allocation from the show's own code
// (tests/alloc_count.h; the GL driver, a shared library, is not counted). The
// driver compiles its shader variants with a C++ compiler on the first draw
// of each, so every frame is drawn once before the counted pass.
#include <gtest/gtest.h>

#include "player/passes.h"
#include "player/programs.h"
#include "player/show.h"
#include "tests/alloc_count.h"
#include "tests/gl/gl_env.h"

namespace {

TEST(FrameLoop, DrawingFramesAllocatesNothing) {
  if (!alloc_count::kAvailable) GTEST_SKIP() << "allocation counting is off under a sanitizer";
  testgl::ensureContext();
  programs::buildPrograms();
  passes::createRenderTargets(64, 36);  // small targets: the passes are what counts

  ASSERT_TRUE(alloc_count::hooksWork()) << "the counting hooks are not in place";

  // Ring (0 to 22), tunnel and city scenes, a scene change, the last beat.
  const float times[] = {0.5f, 21.9f, 22.1f, 100.0f, 300.0f, 450.0f, 559.9f};
  for (float t : times) show::drawFrame(t);
  for (float t : times) {
    alloc_count::start();
    const bool drawn = show::drawFrame(t);
    const long counted = alloc_count::stop();
    EXPECT_TRUE(drawn) << "beat " << t;
    EXPECT_EQ(counted, 0) << "allocations while drawing beat " << t;
  }
  alloc_count::start();
  EXPECT_FALSE(show::drawFrame(560.0f));
  EXPECT_EQ(alloc_count::stop(), 0) << "allocations at the end of the timeline";
}

}  // namespace
