// alloc_count.h: counts the heap allocations that the code linked into this
// test executable makes while counting is on.
//
// Counted: every C++ allocation (operator new, replaced here for the whole
// test binary) and every malloc, calloc or realloc called directly from code
// inside this executable (bounded by the linker's __executable_start and
// etext); shared libraries (the C library's thread records, a GL driver)
// allocate as they please and are not counted. Include this header in exactly
// one source file of a test binary. Under a sanitizer the sanitizer owns the
// allocator and nothing is counted (alloc_count::kAvailable is false).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOC_COUNT_AVAILABLE 0
#else
#define ALLOC_COUNT_AVAILABLE 1
#endif

namespace alloc_count {

constexpr bool kAvailable = ALLOC_COUNT_AVAILABLE;

namespace detail {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
}  // namespace detail

// Starts counting from zero.
inline void start() {
  detail::allocations = 0;
  detail::counting = true;
}

// Stops counting and returns the allocations counted since start().
inline long stop() {
  detail::counting = false;
  return detail::allocations.load();
}

// Whether the hooks see an allocation of each kind (through volatile
// pointers, which the compiler may not elide): two counted, or the hooks are
// not in place.
inline bool hooksWork() {
  start();
  int* volatile object = new int(1);
  void* volatile block = std::malloc(16);
  const long counted = stop();
  delete object;
  std::free(block);
  return counted == 2;
}

}  // namespace alloc_count

#if ALLOC_COUNT_AVAILABLE
extern "C" {
extern const char __executable_start;  // bounds of this executable's code, from the linker
extern const char etext;
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace alloc_count::detail {
inline void countIfOurs(const void* caller) {
  if (counting.load(std::memory_order_relaxed) && caller >= &__executable_start && caller < &etext)
    allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace alloc_count::detail

extern "C" void* malloc(size_t size) {
  alloc_count::detail::countIfOurs(__builtin_return_address(0));
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  alloc_count::detail::countIfOurs(__builtin_return_address(0));
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  alloc_count::detail::countIfOurs(__builtin_return_address(0));
  return __libc_realloc(block, size);
}

void* operator new(size_t size) {
  if (alloc_count::detail::counting.load(std::memory_order_relaxed))
    alloc_count::detail::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = __libc_malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
#endif
