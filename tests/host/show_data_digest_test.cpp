// The show's stored data against its golden digests (tests/goldens/synth.txt):
// the encoded score the synthesizer reads, the packed key and track tables
// the timeline reads, and the render graph's tables the player reads. A changed note or key fails here in milliseconds, long
// before the whole-song digest or a picture would show it; a deliberate change
// is renewed with scripts/update-goldens.sh and reviewed in its diff.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/graph.h"
#include "content/instruments.h"
#include "content/score_format.h"
#include "content/song_size.h"
#include "content/timeline_data.h"
#include "goldens.h"
#include "synth/sha256.h"

namespace {

// The stores hashed one after another, each preceded by its byte count (32-bit
// little-endian), so that bytes moved from one store to the next also change
// the digest.
class Stores {
 public:
  void add(const void* data, size_t size) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(size >> (8 * i)));
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::string digest() const { return synth::sha256Hex(bytes_.data(), bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

// Every byte the song render reads: the instrument records, the pitch lists and
// the three score streams as encoded from content/composition.cpp.
TEST(ShowDataGoldens, EncodedScore) {
  const synth::SongData& song = content::song();
  const score::SongStores& stores = score::songStores();
  ASSERT_EQ(song.palettes, stores.palettes) << "the song hands the synthesizer other stores than the encoded ones";
  Stores all;
  all.add(song.instruments, sizeof(synth::Instrument) * content::kInstrumentCount);
  all.add(song.pitchLists, sizeof(synth::PitchLists));
  all.add(stores.palettes, stores.paletteBytes);
  all.add(stores.timing, stores.timingBytes);
  all.add(stores.notes, stores.noteBytes);
  SCOPED_TRACE("the song's score or instruments changed (content/composition.cpp, content/instruments.h): if "
               "that was meant, run bash scripts/update-goldens.sh and review the diff");
  goldens::expectDigest("score", all.digest());
}

// The packed show the timeline reads: the scene starts, pass lists and track
// ranges, the track records and the packed keys of content/keys.cpp.
TEST(ShowDataGoldens, PackedKeys) {
  ASSERT_GT(showdata::keyTableSize, 0);
  Stores all;
  all.add(showdata::sceneStarts, sizeof(float) * (showdata::kSceneCount + 1));
  all.add(showdata::scenePassLists, sizeof(int32_t) * showdata::kSceneCount);
  all.add(showdata::sceneTrackRanges, sizeof(SceneTracks) * showdata::kSceneCount);
  all.add(showdata::trackTable, sizeof(Track) * showdata::kTrackCount);
  all.add(showdata::keyTable, sizeof(uint32_t) * static_cast<size_t>(showdata::keyTableSize));
  SCOPED_TRACE("the show's keys or scenes changed (content/keys.cpp, content/timeline_data.cpp): if that was "
               "meant, run bash scripts/update-goldens.sh and review the diff");
  goldens::expectDigest("keys", all.digest());
}

// The render graph as the player reads it: the StringTable's texts, the
// FragmentList, the programs, targets, passes and their inputs, the pass
// lists, the stage ends and the camera's slots, compiled from the
// declaration in content/graph.h.
TEST(ShowDataGoldens, RenderGraph) {
  const ShowTables& t = content::showTables();
  Stores all;
  for (int i = 0; i < t.stringCount; ++i) all.add(t.strings[i], std::strlen(t.strings[i]));
  all.add(t.fragmentListEntries, sizeof(int32_t) * size_t(t.fragmentSlotCount));
  all.add(t.programs, sizeof(ProgramDesc) * size_t(t.programCount));
  all.add(t.targets, sizeof(RenderTarget) * size_t(t.targetCount));
  all.add(t.passes, sizeof(PassDesc) * size_t(t.passCount));
  all.add(t.passInputs, sizeof(PassInputs) * size_t(t.passCount));
  all.add(t.passLists, sizeof(int32_t) * size_t(kPassListStorage));
  all.add(t.stageEnds, sizeof(int32_t) * kStageCount);
  all.add(&t.camera, sizeof t.camera);
  all.add(&t.textureCount, sizeof t.textureCount);
  SCOPED_TRACE("the render graph's tables changed (content/graph.h): if that was meant, run bash "
               "scripts/update-goldens.sh and review the diff");
  goldens::expectDigest("render graph", all.digest());
}

}  // namespace
