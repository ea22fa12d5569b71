// threads_win32.cpp: the render's worker threads on Windows (the exe and its
// test programs). The thread count is every processor the process may use;
// no environment is read.
#include <windows.h>

#include "synth/threads.h"

namespace synth {

struct WorkerThread {
  volatile LONG taken;  // 1 from before its thread starts until it is joined
  HANDLE handle;
  void (*run)(void*);
  void* argument;
};

namespace {

WorkerThread Workers[kMaxWorkerThreads];

DWORD WINAPI threadEntry(LPVOID parameter) {
  const WorkerThread* worker = static_cast<const WorkerThread*>(parameter);
  worker->run(worker->argument);
  return 0;
}

}  // namespace

// A free record, taken (a locked exchange, a full barrier) before its
// thread starts.
WorkerThread* startWorkerThread(void (*run)(void*), void* argument) {
  for (WorkerThread& worker : Workers) {
    if (InterlockedCompareExchange(&worker.taken, 1, 0) != 0) continue;
    worker.run = run;
    worker.argument = argument;
    worker.handle = CreateThread(nullptr, 0, &threadEntry, &worker, 0, nullptr);
    if (worker.handle != nullptr) return &worker;
    InterlockedExchange(&worker.taken, 0);
    return nullptr;
  }
  return nullptr;
}

void joinWorkerThread(WorkerThread* worker) {
  WaitForSingleObject(worker->handle, INFINITE);
  CloseHandle(worker->handle);
  worker->handle = nullptr;
  InterlockedExchange(&worker->taken, 0);
}

int defaultWorkerCount() {
  DWORD_PTR process = 0, system = 0;
  int count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process != 0; process &= process - 1) ++count;
  return count >= 1 ? count : 1;
}

void relaxThread() { SwitchToThread(); }

void napThread(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace synth
