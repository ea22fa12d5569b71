// dev_mode.h: the Linux player's developer mode (dev_mode.cpp), over the SDL
// platform layer (sdl_layer.h). The player (linux_player.cpp) starts the show
// and hands the run to it; the developer mode calls nothing of the player's.
//
// The developer mode (--dev) plays the show like the plain player and adds,
// from the keyboard: Space pauses and resumes picture and sound together;
// Left/Right seek 4 beats; Page Up/Down jump to the start of the previous/next
// scene; Home restarts; R rebuilds the shader programs from the .glsl files on
// disk (the old ones stay when a build fails, and the compile log is printed).
// The current beat, scene and frame time print to stdout once a second.
// Saved changes to the keys, the text pages, the score and the shaders are
// reloaded while the show plays; the window title shows the beat, the scene
// and its name, the last reload's result and the song reload's progress.
//
// Seeking moves the audio: the device queue is cleared and the song queued
// again from the new byte; the clock is then that byte plus the bytes consumed
// since. Pausing holds the position; resuming queues the song again from it.
#pragma once
#include <SDL.h>

namespace sdl_dev {

// The keys the developer mode acts on, collected as the pump sees them.
void keyDown(const SDL_KeyboardEvent& key);

// Where the developer mode reads the show's sources; null: the source tree
// this player was built from.
struct Options {
  const char* shaderDir = nullptr;   // holds common/, image/ and scenes/
  const char* contentDir = nullptr;  // holds keys.cpp, font_text.cpp and the score
  const char* frameFile = nullptr;   // SIGUSR1 writes the next frame here (PPM)
};

// The rest of the run in developer mode, once the show has started up as in
// the plain player: playback, then the developer frame loop, which also watches the sources and
// puts saved changes into the running show (app/live.h).
[[noreturn]] void run(const Options& options);

}  // namespace sdl_dev
