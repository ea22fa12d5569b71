// score.cpp: the song's score, as the synthesizer reads it: the composed lanes
// of content/composition.cpp, built once on first use.
#include "content/composition.h"
#include "content/score_format.h"

namespace score {

const Score& songScore() {
  static const Score score = composedScore();
  return score;
}

}  // namespace score
