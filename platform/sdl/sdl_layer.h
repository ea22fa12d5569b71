// sdl_layer.h: what the SDL platform layer offers the Linux player beyond the
// platform contract (player/platform.h): the window's settings, hooks at the
// moments the player reports or draws at, the picture size, the clock's
// state, and playing from another byte of the song.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace sdl_layer {

struct Settings {
  int width = 1280;  // the window size, or the display mode requested fullscreen
  int height = 720;
  bool windowed = false;  // a window instead of fullscreen
  bool mute = false;      // no audio device; the clock runs from the system timer
};
// Before the display opens.
void configure(const Settings& settings);

// How the run ended, told to the exit hook.
enum class Ending { Timeline, Escape, WindowClosed };

// Called on the main thread; any may be null.
struct Hooks {
  void (*keyDown)(const SDL_KeyboardEvent& key) = nullptr;  // each key-down the pump takes
  void (*beforeSwap)() = nullptr;                          // a frame is drawn, not yet shown
  void (*afterSwap)() = nullptr;                           // a frame is shown
  void (*playbackStarted)() = nullptr;                     // the song starts playing (once)
  // Each reading of the position: the device's and the clock's, in song bytes.
  void (*positionRead)(int32_t device, int32_t position) = nullptr;
  void (*beforeExit)(Ending ending) = nullptr;  // the process is about to end
};
void setHooks(const Hooks& hooks);

// The window and its drawable size, once the display is open.
SDL_Window* window();
int windowWidth();
int windowHeight();

// The picture's size (the contract's screenWidth/screenHeight): the
// drawable size unless set here, after the display opens and before the
// render targets are made.
void setPictureSize(int width, int height);

// Where playback starts in the song (a whole-frame byte inside it); before
// playback starts.
void setStartByte(int32_t byte);

// Plays the song from `byte` (a multiple of 4 inside the song) on; the clock
// reads `byte` plus the bytes consumed since. While held, only the held
// position moves to `byte` and playback resumes from there.
void playFrom(int32_t byte);

// The samples played from now on (the song's length, whole frames): the
// bytes already queued play on; a later playFrom or resume reads `samples`.
void useSamples(const int16_t* samples);

// Holds (stops) playback at the current position, or resumes it.
void hold(bool held);
bool held();

// The clock: where it reads from ("device", "system clock", ...), how often
// the device was reported as paused, and the position read last.
const char* clockSource();
int pauses();
int32_t lastPosition();

}  // namespace sdl_layer
