// passes.h: render targets, passes and pass lists of the frame chain.
//
// A pass is one full-screen draw of one program into one target. Targets are
// framebuffers of RGBA32F textures; precalculation targets (flag 1) are drawn
// once before playback and keep GL_REPEAT, per-frame targets (flag 0) are
// redrawn every frame and clamp with GL_CLAMP. Pass lists are stored as a count
// followed by that many pass indices; scenes name a list by its offset.
#pragma once
#include <cstdint>

constexpr int kTargetCount = 13;
constexpr int kTextureCount = 18;
constexpr int kPassCount = 31;
constexpr int kPassListStorage = 88;

struct RenderTarget {
  int32_t attachments;    // colour attachments, 1 to 6
  int32_t width;          // texels, or 0 for the screen size
  int32_t height;         // texels, read only when width is not 0
  int32_t divisor;        // applied to both sizes, truncating
  int32_t precalculated;  // 1: drawn once, repeats; 0: drawn per frame, clamps
  int32_t unused;         // always 0
};

struct PassDesc {
  int32_t program;      // program number
  int32_t targetPlus1;  // 0 = the window, 1..13 = targets 0..12
};

struct PassInputs {
  int32_t count;        // 0 to 6
  int32_t pairs[6][2];  // (texture index, unused word)
};

extern const RenderTarget RenderTargets[kTargetCount];
extern const PassDesc PassDescs[kPassCount];
extern const PassInputs PassInputTable[kPassCount];
extern const int32_t PassListStorage[kPassListStorage];

// Offsets of the three pass lists.
constexpr int kRingList = 0;
constexpr int kTunnelList = 29;
constexpr int kCityList = 58;
