// threads_win32.cpp: the render's worker threads on Windows (the exe and its
// test programs). The thread count is every processor the process may use;
// no environment is read.
#include <windows.h>

#include "synth/threads.h"

namespace synth {

struct WorkerThread {
  HANDLE handle;
  void (*run)(void*);
  void* argument;
};

namespace {

WorkerThread Workers[kMaxWorkerThreads];  // handle nullptr: free

DWORD WINAPI threadEntry(LPVOID parameter) {
  const WorkerThread* worker = static_cast<const WorkerThread*>(parameter);
  worker->run(worker->argument);
  return 0;
}

}  // namespace

WorkerThread* startWorkerThread(void (*run)(void*), void* argument) {
  for (WorkerThread& worker : Workers) {
    if (worker.handle != nullptr) continue;
    worker.run = run;
    worker.argument = argument;
    worker.handle = CreateThread(nullptr, 0, &threadEntry, &worker, 0, nullptr);
    return worker.handle != nullptr ? &worker : nullptr;
  }
  return nullptr;
}

void joinWorkerThread(WorkerThread* worker) {
  WaitForSingleObject(worker->handle, INFINITE);
  CloseHandle(worker->handle);
  worker->handle = nullptr;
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
