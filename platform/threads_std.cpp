// threads_std.cpp: the render's worker threads on the C++ standard library
// (the Linux programs). DEMO_THREADS=N sets the default thread count; without
// it every hardware thread is used.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "synth/threads.h"

namespace synth {

struct WorkerThread {
  std::thread thread;
  std::atomic<bool> taken{false};  // by a started worker, until it is joined
};

namespace {
WorkerThread Workers[kMaxWorkerThreads];
}

// A free record, taken before its thread starts; the thread itself is what
// the system allocates.
WorkerThread* startWorkerThread(void (*run)(void*), void* argument) {
  for (WorkerThread& worker : Workers) {
    bool free = false;
    if (!worker.taken.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
    try {
      worker.thread = std::thread(run, argument);
    } catch (...) {
      worker.taken.store(false, std::memory_order_release);
      return nullptr;
    }
    return &worker;
  }
  return nullptr;
}

void joinWorkerThread(WorkerThread* worker) {
  worker->thread.join();
  worker->taken.store(false, std::memory_order_release);
}

int defaultWorkerCount() {
  if (const char* text = std::getenv("DEMO_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1 && n <= 1024) return static_cast<int>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n >= 1 ? static_cast<int>(n) : 1;
}

void relaxThread() { std::this_thread::yield(); }

void napThread(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace synth
