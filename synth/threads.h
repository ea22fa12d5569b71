// threads.h: the worker threads the song render runs on, as the synthesizer
// needs them. The program's platform layer provides them (CMake links one
// implementation: platform/threads_std.cpp or platform/threads_win32.cpp);
// the synthesizer makes no operating-system call of its own.
//
// The song render is the only user: a render starts its workers and joins
// them, all from the one thread that owns it (synth/song_render.cpp). The
// records are taken and given back atomically, so no other bookkeeping is
// shared between threads.
//
// A worker sets its own floating-point state: a new thread's x87 and SSE
// control words are whatever the system gives it.
#pragma once

namespace synth {

struct WorkerThread;  // opaque, owned by the platform layer

// The most workers started and not yet joined: their records are static.
constexpr int kMaxWorkerThreads = 16;

// Starts run(argument) on a new thread; nullptr if no thread could start or
// kMaxWorkerThreads are running (the render then does that worker's share
// itself). The thread that starts a worker joins it.
WorkerThread* startWorkerThread(void (*run)(void*), void* argument);

// Waits for the thread to return and gives its record back.
void joinWorkerThread(WorkerThread* thread);

// How many threads a render uses unless told otherwise: every hardware
// thread of the machine (a layer may let the user choose).
int defaultWorkerCount();

// Lets another thread run: the wait for work that is about to be done.
void relaxThread();

// Sleeps about `milliseconds`: the wait for work that is far off.
void napThread(int milliseconds = 1);

}  // namespace synth
