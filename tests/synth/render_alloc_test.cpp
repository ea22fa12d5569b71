// The song render allocates nothing: its plans, task lists and worker
// records are static. Counted over a whole render of a small made-up song
// at 1 and 2 threads: every C++ allocation (operator new, replaced here for
// this test binary, where it only counts when asked), and every malloc,
// calloc or realloc called directly from code linked into this executable
// (the synthesizer and its thread layer are; the C library, which allocates
// a new thread's own records as it pleases, is not). Starting a worker may
// allocate once: the standard library's record of the thread's function.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/synth/small_song.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RENDER_ALLOC_COUNTING 0  // the sanitizer owns the allocator
#else
#define RENDER_ALLOC_COUNTING 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

#if RENDER_ALLOC_COUNTING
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
  if (counting.load(std::memory_order_relaxed) && caller >= &__executable_start && caller < &etext)
    allocations.fetch_add(1, std::memory_order_relaxed);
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
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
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

TEST(SynthRenderAllocations, AWholeRenderAllocatesOnlyItsThreads) {
#if !RENDER_ALLOC_COUNTING
  GTEST_SKIP() << "allocation counting is off under a sanitizer";
#else
  // The counters see an allocation when there is one (through volatile
  // pointers, which the compiler may not elide).
  counting = true;
  int* volatile object = new int(1);
  void* volatile block = std::malloc(16);
  counting = false;
  delete object;
  std::free(block);
  ASSERT_EQ(allocations.load(), 2) << "the counting hooks are not in place";

  synth::ensureRandomTable();
  const smallsong::Song song;
  // The fast kernels with the feeding thread (kept states over 65536 frames
  // only), and the literal ones.
  synth::setReverbKeptFrames(65536);
  for (synth::KernelLevel level : {synth::bestKernelLevel(), synth::KernelLevel::Reference}) {
    synth::setKernelLevel(level);
    for (int threads : {1, 2}) {
      smallsong::rewind(song);
      synth::setSongThreads(threads);
      allocations = 0;
      counting = true;
      synth::renderSongFrames(smallsong::kFrames, -1);
      counting = false;
      EXPECT_LE(allocations.load(), threads - 1) << threads << " threads, " << synth::kernelLevelName(level);
    }
  }
  synth::setKernelLevel(synth::bestKernelLevel());
  synth::setReverbKeptFrames(1 << 30);
  synth::setSongThreads(0);
#endif
}

}  // namespace
