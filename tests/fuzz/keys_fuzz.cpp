// Fuzzes the developer mode's reading of a saved content/keys.cpp: the raw
// string read out of the source, packed by keys::packShow at run time, and
// checked against the shapes of the built show. A refusal must be one line
// naming a line of the file; keys that are taken must fit the show's shapes
// and every key range must lie in the packed table, so that the player can
// read them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/live_text.h"
#include "content/graph.h"
#include "content/timeline_data.h"
#include "player/tracks.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

const ShowTables& builtShow() {
  static const ShowTables show = [] {
    ShowTables s{};
    s.stringCount = kStringCount;
    s.strings = StringTable.data();
    s.camera = showgraph::Tables::camera;
    s.sceneCount = showdata::kSceneCount;
    s.sceneTracks = showdata::sceneTrackRanges;
    s.scenePassLists = showdata::scenePassLists;
    s.tracks = showdata::trackTable;
    s.keys = showdata::keyTable;
    return s;
  }();
  return show;
}

void checkTaken(const keys::PackedShow& p, const ShowTables& show) {
  using fuzzcheck::require;
  require(p.error == nullptr, "keys taken with an error");
  require(p.sceneCount == show.sceneCount, "keys taken with another scene count");
  require(p.keyCount >= 0 && p.keyCount <= keys::kKeyCapacity, "a key count beyond the table");
  for (int s = 0; s < p.sceneCount; ++s) {
    require(p.sceneTrackCount[s] == show.sceneTracks[s].count, "keys taken with another track count");
    require(p.sceneFirstTrack[s] >= 0 && p.sceneFirstTrack[s] + p.sceneTrackCount[s] <= p.trackCount,
            "a scene's tracks beyond the packed tracks");
  }
  for (int t = 0; t < p.trackCount; ++t) {
    const Track& track = p.tracks[t];
    require(track.componentCount >= 1 && track.componentCount <= 4, "a track without one to four components");
    for (int c = 0; c < track.componentCount; ++c)
      require(track.keys[2 * c] >= 0 && track.keys[2 * c + 1] >= 1 &&
                  track.keys[2 * c] + track.keys[2 * c + 1] <= p.keyCount,
              "a component's keys beyond the packed table");
    float out[4] = {};
    for (const float time : {-1.0f, 0.0f, 0.5f, 3.0f, 1000.0f}) tracks::evaluateTrack(p.keys, track, time, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const int lines = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
  const app::live::KeysReading reading = app::live::readKeys(source, "keys.cpp", builtShow());
  // FUZZ_VERBOSE=1: each reading's message on stderr, to run one input by hand.
  static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "%s\n", reading.message.c_str());
  if (!reading.ok) {
    fuzzcheck::require(reading.packed == nullptr, "a refused reading with keys");
    fuzzcheck::refusalLine(reading.message, "keys.cpp", lines);
    return 0;
  }
  fuzzcheck::oneLine(reading.message);
  fuzzcheck::require(reading.packed != nullptr, "a reading taken without keys");
  checkTaken(*reading.packed, builtShow());
  return 0;
}
