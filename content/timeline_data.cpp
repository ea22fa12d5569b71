#include "content/timeline_data.h"

namespace showdata {

namespace {

struct Starts {
  float beats[kSceneCount + 1];
};
constexpr Starts kStarts = [] {
  Starts s{};
  for (int i = 0; i <= kSceneCount; ++i) s.beats[i] = showrecord::sceneStart(i);
  return s;
}();

}  // namespace

// Scene i runs from sceneStarts[i] (inclusive) to sceneStarts[i + 1]
// (exclusive), in beats: the starts of the show record's scenes, then its end.
const float (&sceneStarts)[kSceneCount + 1] = kStarts.beats;

}  // namespace showdata
