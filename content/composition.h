// composition.h: the song's composed score, built in readable C++.
//
// composedScore() returns the 23 lanes of the fourteen instruments, in
// instrument and lane order, in the readable form of score_format.h. The music
// is written in beats (one beat = 8 ticks) against the show's scene starts;
// content/composition.cpp says section by section what plays and why.
#pragma once
#include "content/score_format.h"

namespace score {

Score composedScore();

}  // namespace score
