// startup.h: the show's start-up as named phases, one call for every front end.
//
// In order: the random table, the song render, the display (window and GL
// context), the busy start-up wait of at least 250 ms, the programs, the
// render targets, the precalculation step. A front end picks the span of
// phases it needs, may open the display before the song renders (so a window
// can show progress while it renders), and may watch every phase.
#pragma once
#include <cstdint>

#include "synth/synth.h"

namespace app {

enum class Phase { RandomTable, Song, Display, Wait, Programs, Targets, Precalculation };
constexpr int kPhaseCount = 7;

// "random table", "song", "display", "wait", "programs", "render targets", "precalculation".
const char* phaseName(Phase phase);

// Told when a phase starts (progress 0) and ends (progress 1), with the
// platform's millisecond tick count at that moment; with displayFirst also
// about every 30 ms while the song renders (Phase::Song, progress the share
// of the render done, below 1).
using PhaseObserver = void (*)(void* context, Phase phase, float progress, uint32_t ticks);

struct StartupPlan {
  Phase first = Phase::RandomTable;
  Phase last = Phase::Precalculation;
  bool wait = true;           // run the start-up wait (the shipped order)
  // Open the display first: the order becomes display, random table, song,
  // and the song renders on a worker thread while the calling thread (the
  // one that owns the window) reports its progress to the observer, which may
  // draw and answer the window's messages. In the span the display then
  // stands where the random table does. The shipped exe keeps the order above.
  bool displayFirst = false;
  // Follows the song render phase by phase (on the thread that renders it).
  synth::SongObserver songObserver = nullptr;
  void* songContext = nullptr;
  PhaseObserver observer = nullptr;
  void* context = nullptr;
};

// Runs the phases from plan.first to plan.last (the content must be loaded).
void startUp(const StartupPlan& plan = {});

}  // namespace app
