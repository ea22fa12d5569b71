// passes.h: render targets, passes and pass lists of the frame chain.
//
// A pass is one full-screen draw of one program into one target. Targets are
// framebuffers of RGBA32F textures; precalculation targets (flag 1) are drawn
// once before playback and keep GL_REPEAT, per-frame targets (flag 0) are
// redrawn every frame and clamp with GL_CLAMP. Pass lists are stored as a count
// followed by that many pass indices; scenes name a list by its offset.
#pragma once
#include <cstdint>

#include "player/player.h"

extern const RenderTarget RenderTargets[kTargetCount];
extern const PassDesc PassDescs[kPassCount];
extern const PassInputs PassInputTable[kPassCount];
extern const int32_t PassListStorage[kPassListStorage];

// Offsets of the three pass lists.
constexpr int kRingList = 0;
constexpr int kTunnelList = 29;
constexpr int kCityList = 58;
