#include "content/timeline_data.h"

namespace showdata {

namespace {

constexpr auto kStarts = showrecord::sceneStarts(showrecord::kScenes, showrecord::kEndBeat);
static_assert(sizeof kStarts.beats / sizeof kStarts.beats[0] == kSceneCount + 1);

}  // namespace

// Scene i runs from sceneStarts[i] (inclusive) to sceneStarts[i + 1]
// (exclusive), in beats: the starts of the show record's scenes, then its end.
const float (&sceneStarts)[kSceneCount + 1] = kStarts.beats;

}  // namespace showdata
