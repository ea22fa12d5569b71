// The render graph declared by name (content/graph.h) compiles to the index
// tables the show has always played: a frozen copy of those tables, word for
// word, is held here against the compiled ones at compile time and against
// the record the player is handed at run time. A change of the declaration
// that moves a single index fails the build of this test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "content/content.h"
#include "content/graph.h"
#include "content/show_record.h"

namespace {

// --- The frozen tables --------------------------------------------------------------

struct FrozenString {
  const char* text;
  // A shader file is checked at compile time by pointer, so the table must hold the same array.
  // Other strings are checked by content through graph::same.
  bool shaderFile;  // the compacted text of a shader file: the same array, not a copy
};
// Entries are in StringTable order, and their count must equal kStringCount.
constexpr FrozenString kFrozenStrings[] = {
    {shader_common_header, true},  {shader_image_lens_dirt, true}, {shader_image_texgen, true},
    {shader_image_text, true},     {"float ap=400;\n\n", false},   {shader_common_lighting, true},
    {"float aU(float a){return a;}\n\n", false},                   {shader_scenes_ring, true},
    {shader_common_march_main, true}, {shader_image_lens, true},   {shader_image_lens_main, true},
    {shader_image_downsample, true}, {shader_image_blur_header, true}, {"vec2 g=vec2(1,0);\n\n", false},
    {"float f=2;\n\n", false},     {shader_image_blur_main, true}, {"vec2 g=vec2(0,1);\n\n", false},
    {"float f=3;\n\n", false},     {shader_image_composite, true}, {shader_image_grade, true},
    {shader_image_fxaa, true},     {"", false},                    {"", false},
    {"", false},                   {"AC", false}, {"AD", false}, {"AO", false}, {"AT", false}, {"AP", false},
    {"float ap=80;\n\n", false},   {"float aU(float a){return sqrt(a);}\n\n", false},
    {shader_scenes_tunnel, true},  {shader_image_copy_main, true},
    {"AR", false}, {"AH", false}, {"AM", false}, {"AS", false}, {"AK", false},
    {shader_scenes_city, true},
    {"AJ", false}, {"AQ", false}, {"AG", false}, {"AN", false}, {"AI", false},
};

// The entries index kFrozenStrings. For example, program {2, 2} takes slots 2 and 3, which hold
// entries 0 and 2: the common header and the texgen shader.
constexpr int32_t kFrozenFragmentList[] = {
    0, 1, 0, 2, 3, 0, 4, 5, 6, 7, 8, 0, 4, 9, 10, 11, 12, 13, 14, 15, 12, 16, 14, 15, 12, 13,
    17, 15, 12, 16, 17, 15, 18, 0, 19, 20, 0, 29, 5, 30, 31, 8, 0, 29, 9, 32, 0, 4, 5, 6, 38, 8,
};
// Each firstSlot is the previous firstSlot plus that program's fragmentCount. For example, {6, 5}
// covers slots 5 to 10 and the next program starts at 11. The last, {6, 46}, ends at 52, which is
// the length of kFrozenFragmentList.
constexpr ProgramDesc kFrozenPrograms[] = {
    {2, 0},  {2, 2},  {1, 4},  {6, 5},  {4, 11}, {1, 15}, {4, 16}, {4, 20},
    {4, 24}, {4, 28}, {1, 32}, {2, 33}, {1, 35}, {6, 36}, {4, 42}, {6, 46},
};
// The attachments of the 13 targets add up to 18 (one target with 6 and twelve with 1), which is
// kFrozenTextures.
constexpr RenderTarget kFrozenTargets[] = {
    {1, 0, 0, 1, 1, 0}, {6, 1024, 1024, 1, 1, 0}, {1, 400, 400, 1, 1, 0}, {1, 0, 0, 1, 0, 0},  {1, 0, 0, 1, 0, 0},
    {1, 0, 0, 2, 0, 0}, {1, 0, 0, 2, 0, 0},       {1, 0, 0, 4, 0, 0},     {1, 0, 0, 4, 0, 0},  {1, 0, 0, 8, 0, 0},
    {1, 0, 0, 8, 0, 0}, {1, 0, 0, 16, 0, 0},      {1, 0, 0, 16, 0, 0},
};
// Programs run from 0 to 15, indexing kFrozenPrograms. The largest targetPlus1, 13, equals the
// number of frozen targets.
constexpr PassDesc kFrozenPasses[] = {
    {0, 1},  {1, 2},  {2, 3},  {3, 4},  {4, 5},  {5, 6},  {6, 7},  {7, 6},  {8, 7}, {9, 6},  {5, 8},
    {6, 9},  {7, 8},  {8, 9},  {9, 8},  {5, 10}, {6, 11}, {7, 10}, {8, 11}, {9, 10}, {5, 12}, {6, 13},
    {7, 12}, {8, 13}, {9, 12}, {10, 4}, {11, 5}, {12, 0}, {13, 4}, {14, 5}, {15, 4},
};
// Pairs not written are zero-initialised and still compared, because PassInputs equality checks
// all six pairs.
#define IN0 {0, {}}
#define IN1(a) {1, {{a, 0}}}
#define MAPS {5, {{1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}}}
#define LENS {3, {{8, 0}, {3, 0}, {7, 0}}}
// There is one entry per pass, in the order of kFrozenPasses, 31 in all. The run-time check reads
// both tables with passCount.
constexpr PassInputs kFrozenInputs[] = {
    IN0,     IN0,     IN0,     MAPS,    LENS,    IN1(9),  IN1(10), IN1(11), IN1(10), IN1(11), IN1(10),
    IN1(12), IN1(13), IN1(12), IN1(13), IN1(12), IN1(14), IN1(15), IN1(14), IN1(15), IN1(14), IN1(16),
    IN1(17), IN1(16), IN1(17), {6, {{9, 0}, {10, 0}, {12, 0}, {14, 0}, {16, 0}, {0, 0}}},
    IN1(8),  IN1(9),  MAPS,    LENS,    MAPS,
};
#undef IN0
#undef IN1
#undef MAPS
#undef LENS
// This holds three lists of 29 passes each, starting at kFrozenListOffsets, followed by one
// trailing word. The lists differ only at their fifth and sixth entries. For example, the city
// list has pass 30 ({15, 4}, program 15) where the ring list has pass 3.
constexpr int32_t kFrozenPassLists[] = {
    28, 0, 1, 2, 3,  4,  5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    28, 0, 1, 2, 28, 29, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    28, 0, 1, 2, 30, 4,  5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    0,
};
// These are the five values of StageEnds, rising.
constexpr int32_t kFrozenStageEnds[] = {4, 5, 26, 27, 28};
constexpr int32_t kFrozenCamera[] = {21, 22, 23};  // the slots of position, rotation and field of view
constexpr int kFrozenListOffsets[] = {0, 29, 58};   // ring, tunnel, city
// This is the sum of kFrozenTargets' attachments.
constexpr int kFrozenTextures = 18;

// --- Compile time -------------------------------------------------------------------

constexpr bool operator==(const ProgramDesc& a, const ProgramDesc& b) {
  return a.fragmentCount == b.fragmentCount && a.firstSlot == b.firstSlot;
}
constexpr bool operator==(const RenderTarget& a, const RenderTarget& b) {
  return a.attachments == b.attachments && a.width == b.width && a.height == b.height && a.divisor == b.divisor &&
         a.precalculated == b.precalculated && a.unused == b.unused;
}
constexpr bool operator==(const PassDesc& a, const PassDesc& b) {
  return a.program == b.program && a.targetPlus1 == b.targetPlus1;
}
constexpr bool operator==(const PassInputs& a, const PassInputs& b) {
  // Counts are compared first, then all six pairs, including those past count.
  if (a.count != b.count) return false;
  for (int k = 0; k < 6; ++k)
    if (a.pairs[k][0] != b.pairs[k][0] || a.pairs[k][1] != b.pairs[k][1]) return false;
  return true;
}

// Unequal lengths fail before any element is compared. Plain int32_t tables use the built-in ==,
// and the record structs use the operators above.
template <typename A, size_t N, typename B, size_t M>
constexpr bool sameWords(const std::array<A, N>& compiled, const B (&frozen)[M]) {
  if (N != M) return false;
  for (size_t i = 0; i < N; ++i)
    if (!(compiled[i] == frozen[i])) return false;
  return true;
}

constexpr bool sameStrings() {
  constexpr int n = int(sizeof kFrozenStrings / sizeof kFrozenStrings[0]);
  if (kStringCount != n) return false;
  for (int i = 0; i < n; ++i) {
    const FrozenString& f = kFrozenStrings[i];
    // A shader file must be the very same pointer, while a literal need only read the same.
    if (f.shaderFile ? StringTable[i] != f.text : !graph::same(StringTable[i], f.text)) return false;
  }
  return true;
}

// Each assertion fails the build when the compiled table moves a single word from the frozen copy.
static_assert(sameStrings(), "the StringTable as it was");
static_assert(sameWords(FragmentListEntries, kFrozenFragmentList), "the FragmentList as it was");
static_assert(sameWords(ProgramDescs, kFrozenPrograms), "the program descriptions as they were");
static_assert(sameWords(RenderTargets, kFrozenTargets), "the render targets as they were");
static_assert(kTextureCount == kFrozenTextures, "the targets' attachments as they were");
static_assert(sameWords(PassDescs, kFrozenPasses), "the passes as they were");
static_assert(sameWords(PassInputTable, kFrozenInputs), "the passes' inputs as they were");
static_assert(sameWords(PassListStorage, kFrozenPassLists), "the pass lists as they were");
static_assert(sameWords(StageEnds, kFrozenStageEnds), "the stage ends as they were");
static_assert(kStrCameraPosition == kFrozenCamera[0] && kStrCameraRotation == kFrozenCamera[1] &&
                  kStrFieldOfView == kFrozenCamera[2],
              "the camera's slots as they were");
static_assert(kRingList == kFrozenListOffsets[0] && kTunnelList == kFrozenListOffsets[1] &&
                  kCityList == kFrozenListOffsets[2],
              "the pass lists' offsets as they were");

// --- Run time: the record the player is handed ---------------------------------------

template <typename T, size_t N>
void expectBytes(const T* got, int count, const T (&frozen)[N], const char* what) {
  // The count is asserted first, so memcmp never reads past the record's own elements.
  ASSERT_EQ(size_t(count), N) << what;
  EXPECT_EQ(std::memcmp(got, frozen, sizeof frozen), 0) << what << ": not the frozen bytes";
}

TEST(RenderGraph, ThePlayersRecordHoldsTheFrozenTables) {
  // At run time the strings are compared by content with EXPECT_STREQ, not by pointer. The count
  // assertion above keeps kFrozenStrings indexing in range.
  const ShowTables& t = content::showTables();
  ASSERT_EQ(t.stringCount, kStringCount);
  for (int i = 0; i < t.stringCount; ++i) EXPECT_STREQ(t.strings[i], kFrozenStrings[i].text) << "string " << i;
  expectBytes(t.fragmentListEntries, t.fragmentSlotCount, kFrozenFragmentList, "FragmentList");
  expectBytes(t.programs, t.programCount, kFrozenPrograms, "programs");
  expectBytes(t.targets, t.targetCount, kFrozenTargets, "targets");
  expectBytes(t.passes, t.passCount, kFrozenPasses, "passes");
  expectBytes(t.passInputs, t.passCount, kFrozenInputs, "pass inputs");
  // The record carries no pass list length, so the frozen array's length, 88, is used.
  expectBytes(t.passLists, int(sizeof kFrozenPassLists / sizeof kFrozenPassLists[0]), kFrozenPassLists,
              "pass lists");
  expectBytes(t.stageEnds, kStageCount, kFrozenStageEnds, "stage ends");
  EXPECT_EQ(t.textureCount, kFrozenTextures);
  EXPECT_EQ(t.camera.position, kFrozenCamera[0]);
  EXPECT_EQ(t.camera.rotation, kFrozenCamera[1]);
  EXPECT_EQ(t.camera.fieldOfView, kFrozenCamera[2]);
}

// The names come with the records: each program and pass has the name it was
// declared by, and the tools' names are those.
TEST(RenderGraph, NamesComeWithTheRecords) {
  EXPECT_STREQ(showrecord::kProgramNames[showgraph::Tables::program("grade")], "grade");
  EXPECT_EQ(showgraph::Tables::program("city scene"), 15);
  EXPECT_EQ(showgraph::Tables::pass("blur v 4 step 3"), 24);
  // kTunnelList + 5 is entry 34 of the pass storage, which is pass 29 ({14, 5}). Program 14's
  // slots hold entries 0, 29, 9 and 32, where string 32 is the copy shader.
  EXPECT_STREQ(showrecord::kPassNames[PassListStorage[kTunnelList + 5]], "copy");
  EXPECT_EQ(showgraph::Tables::target("text pages"), 2);
}

}  // namespace
