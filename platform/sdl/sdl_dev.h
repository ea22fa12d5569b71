// sdl_dev.h: the Linux player's developer mode (--dev) and the hooks it needs
// from the SDL platform layer.
//
// The developer mode plays the show like the plain player and adds, from the
// keyboard: Space pauses and resumes picture and sound together; Left/Right
// seek 4 beats; Page Up/Down jump to the start of the previous/next scene;
// Home restarts; R rebuilds the shader programs from the .glsl files on disk
// (the old ones stay when a build fails, and the compile log is printed). The
// current beat, scene and frame time print to stdout once a second.
//
// Seeking moves the audio: the device queue is cleared and the song queued
// again from the new byte; the clock is then that byte plus the bytes consumed
// since. Pausing holds the position; resuming queues the song again from it.
#pragma once
#include <cstdint>

namespace sdl_dev {

// Keys the developer mode acts on, in the order they were pressed.
enum class Key { Pause, Back, Forward, PreviousScene, NextScene, Restart, Rebuild };

// --- provided by the SDL platform layer -----------------------------------

// The oldest key not yet taken; false when none is waiting. Keys are only
// collected when the developer mode runs.
bool takeKey(Key& key);

// Plays the song from `byte` (a multiple of 4 inside the song) on; the clock
// reads `byte` plus the bytes consumed since. While held, only the held
// position moves to `byte` and playback resumes from there.
void playFrom(int32_t byte);

// Start-up up to playback: opens the window at once and shows a progress
// bar in it while the song renders (on other threads) and the graphics are
// prepared; the window answers close requests meanwhile.
void startShow();

// Holds (stops) playback at the current position, or resumes it.
void hold(bool held);
bool held();

// --- provided by the developer mode -----------------------------------------

// The whole run in developer mode: song, display, programs, targets,
// precalculation, playback (from --start, as in the plain player), then the
// developer frame loop. `shaderDir` is the folder holding common/, image/ and
// scenes/.
[[noreturn]] void run(const char* shaderDir);

// The shaders folder of the source tree this player was built from.
const char* defaultShaderDir();

}  // namespace sdl_dev
