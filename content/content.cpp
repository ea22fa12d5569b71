#include "content/content.h"

#include "content/font_text.h"
#include "content/graph.h"
// A build that plays the song from a file (the web edition, whose C++ library
// cannot evaluate the score's compile-time encoder) defines
// DEMO_SONG_FROM_FILE and has no song().
#ifndef DEMO_SONG_FROM_FILE
#include "content/score_format.h"
#endif
#include "content/timeline_data.h"

namespace content {
namespace {

// What the player fills at start-up, sized by these tables.
uint32_t programNames[kProgramCount];
const char* fragmentTexts[kFragmentSlots];
uint32_t framebufferNames[kTargetCount + 1];
uint32_t textureNames[kTextureCount];
int32_t firstTextures[kTargetCount];

}  // namespace

const ShowTables& showTables() {
  using G = showgraph::Tables;
  static const ShowTables tables{
      .stringCount = G::kStringCount,
      .sceneCount = showdata::kSceneCount,
      .fragmentSlotCount = G::kFragmentSlots,
      .programCount = G::kProgramCount,
      .targetCount = G::kTargetCount,
      .textureCount = G::kTextureCount,
      .passCount = G::kPassCount,
      .fontWordCount = kFontWords,
      .textWordCount = kTextWords,
      .camera = G::camera,
      .storage = {programNames, fragmentTexts, framebufferNames, textureNames, firstTextures},
      .strings = G::strings.data(),
      .fragmentListEntries = G::fragmentList.data(),
      .programs = G::programs.data(),
      .targets = G::targets.data(),
      .passes = G::passes.data(),
      .passInputs = G::passInputs.data(),
      .passLists = G::passLists.data(),
      .stageEnds = G::stageEnds.data(),
      .sceneStarts = showdata::sceneStarts,
      .scenePassLists = showdata::scenePassLists,
      .sceneTracks = showdata::sceneTrackRanges,
      .tracks = showdata::trackTable,
      .keys = showdata::keyTable,
      .fontWords = FontTable,
      .textWords = TextGrid,
  };
  return tables;
}

#ifndef DEMO_SONG_FROM_FILE
const synth::SongData& song() {
  static const synth::SongData data = [] {
    const score::SongStores& stores = score::songStores();
    return synth::SongData{synth::InstrumentTable, kInstrumentCount, synth::PitchLists, stores.palettes, stores.timing,
                           stores.notes};
  }();
  return data;
}
#endif

}  // namespace content
