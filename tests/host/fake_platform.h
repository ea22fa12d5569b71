// fake_platform.h: knobs of the host tests' platform layer.
#pragma once
#include <cstdint>

namespace fake {
extern int width;
extern int height;
extern int32_t audioBytes;
extern uint32_t ticks;
extern const int16_t* audio;
}  // namespace fake
