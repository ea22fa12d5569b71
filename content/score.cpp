// score.cpp: the song's score and the song record, as the synthesizer reads them: the composed lanes
// of content/composition.cpp, built once on first use.
#include "content/composition.h"
#include "content/content.h"
#include "content/instruments.h"
#include "content/score_format.h"

namespace score {

const Score& songScore() {
  static const Score score = composedScore();
  return score;
}

}  // namespace score

namespace content {

const synth::SongData& song() {
  static const synth::SongData data = [] {
    const score::SongStores& stores = score::songStores();
    return synth::SongData{synth::InstrumentTable, synth::PitchLists, stores.palettes, stores.timing, stores.notes};
  }();
  return data;
}

}  // namespace content
