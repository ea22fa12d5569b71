// The frame loop allocates nothing: drawing frames of every scene kind, on
// the real driver, makes no heap allocation from the show's own code.
//
// Counted while a frame is drawn: every C++ allocation (operator new, replaced
// here for the whole test binary, where it only counts when asked), and every
// malloc, calloc or realloc called directly from code linked into this
// executable (the core is; the GL driver, a shared library that allocates as
// it pleases, is not). The driver compiles its shader variants with a C++
// compiler on the first draw of each, so every frame is drawn once before the
// counted pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "player/passes.h"
#include "player/programs.h"
#include "player/show.h"
#include "tests/gl/gl_env.h"

#if defined(__SANITIZE_ADDRESS__)
#define FRAME_ALLOC_COUNTING 0  // the sanitizer owns the allocator
#else
#define FRAME_ALLOC_COUNTING 1
#endif

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

#if FRAME_ALLOC_COUNTING
extern "C" {
// Bounds of this executable's code, from the linker.
extern const char __executable_start;
extern const char etext;
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {
void countIfOurs(const void* caller) {
  if (counting && caller >= &__executable_start && caller < &etext) ++allocations;
}
}  // namespace

extern "C" void* malloc(size_t size) {
  countIfOurs(__builtin_return_address(0));
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  countIfOurs(__builtin_return_address(0));
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  countIfOurs(__builtin_return_address(0));
  return __libc_realloc(block, size);
}

void* operator new(size_t size) {
  if (counting) ++allocations;
  if (void* block = __libc_malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
#endif

namespace {

TEST(FrameLoop, DrawingFramesAllocatesNothing) {
#if !FRAME_ALLOC_COUNTING
  GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
  testgl::ensureContext();
  programs::buildPrograms();
  passes::createRenderTargets(64, 36);  // small targets: the passes are what counts

  // The counters see an allocation when there is one.
  // (Through volatile pointers, which the compiler may not elide.)
  counting = true;
  int* volatile object = new int(1);
  void* volatile block = std::malloc(16);
  counting = false;
  delete object;
  std::free(block);
  ASSERT_EQ(allocations, 2) << "the counting hooks are not in place";
  allocations = 0;

  // Ring (0 to 22), tunnel and city scenes, a scene change, the last beat.
  const float times[] = {0.5f, 21.9f, 22.1f, 100.0f, 300.0f, 450.0f, 559.9f};
  for (float t : times) show::drawFrame(t);
  for (float t : times) {
    counting = true;
    const bool drawn = show::drawFrame(t);
    counting = false;
    EXPECT_TRUE(drawn) << "beat " << t;
    EXPECT_EQ(allocations, 0) << "allocations while drawing beat " << t;
    allocations = 0;
  }
  counting = true;
  EXPECT_FALSE(show::drawFrame(560.0f));
  counting = false;
  EXPECT_EQ(allocations, 0) << "allocations at the end of the timeline";
#endif
}

}  // namespace
