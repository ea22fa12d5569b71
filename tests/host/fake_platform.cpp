// A platform layer for host tests: no window, no GL, a settable clock.
#include <cstdio>
#include <cstdlib>

#include "player/platform.h"
#include "synth/clock.h"
#include "tests/host/fake_platform.h"

namespace fake {
int width = 1280;
int height = 720;
int32_t audioBytes = 0;
uint32_t ticks = 0;
const int16_t* audio = nullptr;
}  // namespace fake

namespace platform {
void openDisplay() {}
int screenWidth() { return fake::width; }
int screenHeight() { return fake::height; }
uint32_t tickCount() { return fake::ticks; }
void pumpMessages() {}
void swapBuffers() {}
bool escapePressed() { return false; }
void* glProcAddress(const char*) { return nullptr; }
void startAudio(const int16_t* samples, uint32_t) { fake::audio = samples; }
int32_t audioPositionBytes() { return fake::audioBytes; }
void exitProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}
}  // namespace platform
