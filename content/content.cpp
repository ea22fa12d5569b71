#include "content/content.h"

#include "content/font_text.h"
#include "content/graph.h"
#include "content/score_format.h"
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
  static const ShowTables tables = [] {
    ShowTables t{};
    graph::fill<showgraph::kGraph>(t);
    t.sceneCount = showdata::kSceneCount;
    t.fontWordCount = kFontWords;
    t.textWordCount = kTextWords;
    t.storage = {programNames, fragmentTexts, framebufferNames, textureNames, firstTextures};
    t.sceneStarts = showdata::sceneStarts;
    t.scenePassLists = showdata::scenePassLists;
    t.sceneTracks = showdata::sceneTrackRanges;
    t.tracks = showdata::trackTable;
    t.keys = showdata::keyTable;
    t.fontWords = FontTable;
    t.textWords = TextGrid;
    return t;
  }();
  return tables;
}

const synth::SongData& song() {
  static const synth::SongData data = [] {
    const score::SongStores& stores = score::songStores();
    return synth::SongData{synth::InstrumentTable, synth::PitchLists, stores.palettes, stores.timing, stores.notes};
  }();
  return data;
}

}  // namespace content
