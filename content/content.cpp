#include "content/content.h"

#include "content/font_text.h"
#include "content/passes.h"
// A build that plays the song from a file (the web edition, whose C++ library
// cannot evaluate the score's compile-time encoder) defines
// DEMO_SONG_FROM_FILE and has no song().
#ifndef DEMO_SONG_FROM_FILE
#include "content/score_format.h"
#endif
#include "content/strings.h"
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
  static const ShowTables tables{
      kStringCount,
      showdata::kSceneCount,
      kFragmentSlots,
      kProgramCount,
      kTargetCount,
      kTextureCount,
      kPassCount,
      kFontWords,
      kTextWords,
      {programNames, fragmentTexts, framebufferNames, textureNames, firstTextures},
      StringTable.data(),
      FragmentListEntries,
      ProgramDescs,
      RenderTargets,
      PassDescs,
      PassInputTable,
      PassListStorage,
      StageEnds,
      showdata::sceneStarts,
      showdata::scenePassLists,
      showdata::sceneTrackRanges,
      showdata::trackTable,
      showdata::keyTable,
      FontTable,
      TextGrid,
  };
  return tables;
}

#ifndef DEMO_SONG_FROM_FILE
const synth::SongData& song() {
  static const synth::SongData data = [] {
    const score::SongStores& stores = score::songStores();
    return synth::SongData{synth::InstrumentTable, synth::PitchLists, stores.palettes, stores.timing, stores.notes};
  }();
  return data;
}
#endif

}  // namespace content
