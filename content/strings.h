// strings.h: the StringTable, the FragmentList and the program descriptions.
//
// The StringTable's 44 entries share one index space: GLSL fragments, the three
// empty camera-track names and the fifteen animated uniform names. Programs are
// runs of the 52-slot FragmentList; a program's source is the exact
// concatenation of its fragments, the first beginning with "#version 410".
#pragma once
#include <cstdint>

#include "player/player.h"

// StringTable indices of the uniform names that tracks refer to (the camera
// tracks' names, 21 to 23, are the player's).
enum StringIndex : int32_t {
  kStrAC = 24,
  kStrAD = 25,
  kStrAO = 26,
  kStrAT = 27,
  kStrAP = 28,
  kStrAR = 33,
  kStrAH = 34,
  kStrAM = 35,
  kStrAS = 36,
  kStrAK = 37,
  kStrAJ = 39,
  kStrAQ = 40,
  kStrAG = 41,
  kStrAN = 42,
  kStrAI = 43,
};

extern const char* const StringTable[kStringCount];
// StringTable entry held by each FragmentList slot.
extern const int32_t FragmentListEntries[kFragmentSlots];
extern const ProgramDesc ProgramDescs[kProgramCount];
