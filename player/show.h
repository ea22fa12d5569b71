// show.h: the player's share of the run (the whole run is app::runShow).
//
// Start-up, strictly in order: random table, song render, display and GL
// context, a busy start-up wait of at least 250 ms, the programs, the render
// targets, one precalculation step of the scene at time 0, playback. Then the
// frame loop: pump messages, read the clock, pick the scene (the run ends at
// the end beat), evaluate its tracks, run its passes, swap, test Escape.
#pragma once
#include <cstdint>

#include "player/timeline.h"

namespace show {

// Whether the start-up wait is over: the unsigned 32-bit tick difference,
// as a float times 0.004, is no longer below 1 (at least 250 ms, wrap-safe).
bool startupWaitOver(uint32_t t0, uint32_t now);

// Busy-waits on the given tick counter until startupWaitOver.
void startupWait(uint32_t (*tickCount)());

// Selects the scene at time 0 and evaluates its tracks into `state`; returns
// the scene, or -1 (and `state` untouched) when no scene holds time 0.
int precalculationScene(timeline::SceneState& state);

// The precalculation step: the pass list of the scene at time 0, run once
// under the precalculation rule with aI = 0 (skipped when no scene holds 0).
void runPrecalculation();

// One frame at timeline time t: false (and nothing drawn) when t is at or
// past the end beat.
bool drawFrame(float t);

}  // namespace show
