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

constexpr int kTargetCount = 13;
constexpr int kTextureCount = 18;  // the targets' attachments together
constexpr int kPassCount = 31;
constexpr int kPassListStorage = 88;

extern const RenderTarget RenderTargets[kTargetCount];
extern const PassDesc PassDescs[kPassCount];
extern const PassInputs PassInputTable[kPassCount];

inline constexpr int32_t PassListStorage[kPassListStorage] = {
    // offset 0: ring scenes
    28, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    // offset 29: tunnel scenes
    28, 0, 1, 2, 28, 29, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    // offset 58: city scenes
    28, 0, 1, 2, 30, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    0,  // belongs to no list
};

// Every pass list has the same shape: three precalculation passes, the scene,
// the lens (or copy), 20 bloom passes, the composite, the grade, the window.
// The position in each list (1-based) of the pass that ends each Stage:
inline constexpr int32_t StageEnds[kStageCount] = {4, 5, 26, 27, 28};

// Offsets of the three pass lists, each list following the one before.
constexpr int kRingList = 0;
constexpr int kTunnelList = kRingList + 1 + PassListStorage[kRingList];
constexpr int kCityList = kTunnelList + 1 + PassListStorage[kTunnelList];
