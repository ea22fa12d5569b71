// show_checks.h: the show record's facts checked against the packed keys when
// the content compiles (content/keys.cpp asserts them on the packed show).
#pragma once
#include "content/show_record.h"
#include "content/timeline_data.h"

namespace showchecks {

// The packed track of `scene` on StringTable slot `slot`, or nullptr.
constexpr const Track* trackOn(const keys::PackedShow& p, int scene, int32_t slot) {
  for (int t = 0; t < p.sceneTrackCount[scene]; ++t)
    if (p.tracks[p.sceneFirstTrack[scene] + t].uniformSlot == slot) return &p.tracks[p.sceneFirstTrack[scene] + t];
  return nullptr;
}

// The scene whose text-page track disagrees with the show record's page, or
// -1. A scene with a page has a text-page track whose keys all hold one value
// with that integer part (so the curve between them is flat at it); a scene
// without one has no such track. A varying page track would need the curve
// evaluated, which the run-time tests do.
constexpr int textPageMismatch(const keys::PackedShow& p) {
  for (int s = 0; s < p.sceneCount && s < showrecord::kSceneCount; ++s) {
    const Track* track = trackOn(p, s, showrecord::kTextPageSlot);
    const int page = showrecord::kScenes[s].textPage;
    if ((track != nullptr) != (page >= 0)) return s;
    if (track == nullptr) continue;
    const int32_t first = track->keys[0], count = track->keys[1];
    if (count < 1) return s;
    const float value = tracks::keyValue(p.keys[first]);
    if (!(value >= float(page) && value < float(page + 1))) return s;
    for (int k = 1; k < count; ++k)
      if (tracks::keyValue(p.keys[first + k]) != value) return s;
  }
  return -1;
}

}  // namespace showchecks
