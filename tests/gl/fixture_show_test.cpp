// A show made here, unlike the demo's in every count (four scenes, six
// programs, three targets, 12 StringTable entries, a pass of its own, a
// three-component animated uniform) and a song of two instruments of its own,
// each declared the way the demo's content declares it: the render graph by
// name, the scenes as show-record rows with their keys as text packed by the
// show's key packer under the fixture's own track names, the instruments as
// records and pitch lists with a score of lanes through the score encoder and
// a render object of the song's own size. The engines size and play from
// these tables alone and hold no fact of the demo's show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <iterator>
#include <vector>

#include "app/app.h"
#include "synth/song_render.h"
#include "app/startup.h"
#include "content/content.h"
#include "content/render_graph.h"
#include "content/score_format.h"
#include "content/show_record.h"
#include "content/timeline_data.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/player.h"
#include "player/show.h"
#include "player/timeline.h"
#include "synth/synth.h"
#include "tests/gl/gl_env.h"

namespace {

// --- The show ------------------------------------------------------------------
// Declared by name as the demo's render graph is (content/render_graph.h).
// Pass "fill" fills the precalculated target with .25; the scene pass of each
// world draws its colour times the animated uniform `w`, plus the animated
// vec3 `u` (a track of three components, each its own value, so that an
// upload of fewer components or in another order shows), an eighth of the
// camera position and the precalculated texel, into "scene"; the fixture's own
// pass "halve" draws half of that into "halved", which "to the window" copies
// to the window.
// clang-format off
constexpr graph::String kStrings[] = {
    graph::text("header", "#version 410\nuniform vec2 Y;uniform sampler2D V[1];uniform mat4 uV;uniform float w;uniform vec3 u;out vec4 o;\n"),
    graph::text("fill main", "void main(){o=vec4(.25);}\n"),
    graph::text("red main", "void main(){o=vec4(vec3(1,0,0)*w+u+.125*uV[3].xyz+texture(V[0],vec2(.5)).rgb,1);}\n"),
    graph::text("green main", "void main(){o=vec4(vec3(0,1,0)*w+u+.125*uV[3].xyz+texture(V[0],vec2(.5)).rgb,1);}\n"),
    graph::text("blue main", "void main(){o=vec4(vec3(0,0,1)*w+u+.125*uV[3].xyz+texture(V[0],vec2(.5)).rgb,1);}\n"),
    graph::text("copy main", "void main(){o=texture(V[0],gl_FragCoord.xy/Y);}\n"),
    graph::text("halve main", "void main(){o=.5*texture(V[0],gl_FragCoord.xy/Y);}\n"),
    graph::camera(graph::Camera::Position), graph::camera(graph::Camera::Rotation),
    graph::camera(graph::Camera::FieldOfView),
    graph::uniform("w"), graph::uniform("u"),
};
constexpr graph::Program kPrograms[] = {
    {"fill", {"header", "fill main"}},   {"red", {"header", "red main"}},   {"green", {"header", "green main"}},
    {"blue", {"header", "blue main"}},   {"copy", {"header", "copy main"}}, {"halve", {"header", "halve main"}},
};
constexpr graph::Target kTargets[] = {
    graph::fixedTarget("precalculated", 16, 16, true),
    graph::screenTarget("scene", 1),
    graph::screenTarget("halved", 1),
};
constexpr graph::Pass kPasses[] = {
    {"fill",          "fill",  "precalculated", Stage::Scene, {}},
    {"red scene",     "red",   "scene",         Stage::Scene, {{"precalculated"}}},
    {"green scene",   "green", "scene",         Stage::Scene, {{"precalculated"}}},
    {"blue scene",    "blue",  "scene",         Stage::Scene, {{"precalculated"}}},
    {"halve",         "halve", "halved",        Stage::Lens,  {{"scene"}}},
    {"to the window", "copy",  nullptr,         Stage::Final, {{"halved"}}},
};
// One list per world: the precalculation, the world's scene, the halving, the window.
constexpr graph::List kLists[] = {
    {"red world",   {"fill", "red scene", "halve", "to the window"}},
    {"green world", {"fill", "green scene", "halve", "to the window"}},
    {"blue world",  {"fill", "blue scene", "halve", "to the window"}},
};
// clang-format on
constexpr graph::Declaration kGraph = graph::declare(kStrings, kPrograms, kTargets, kPasses, kLists);
using Graph = graph::Tables<kGraph>;
static_assert(Graph::kStringCount == 12 && Graph::camera.position == 7, "no padding before the camera's slots");
static_assert(Graph::stageEnds[0] == 2 && Graph::stageEnds[1] == 3 && Graph::stageEnds[4] == 4);

constexpr int32_t kStrW = Graph::slot("w");
constexpr int32_t kStrU = Graph::slot("u");
constexpr int32_t kStrCameraPosition = Graph::camera.position;
constexpr int32_t kStrCameraRotation = Graph::camera.rotation;
constexpr int32_t kStrFieldOfView = Graph::camera.fieldOfView;
constexpr int kSceneTarget = Graph::target("scene");
constexpr int kHalvedTarget = Graph::target("halved");

// The scenes, as the show record lists the demo's: one in each world, then a
// scene of the fixture's own at beat 12, the red world again with keys of its
// own. The fixture's worlds take the record's three: ring is red, tunnel
// green, city blue.
using showrecord::World;
// clang-format off
constexpr showrecord::Scene kScenes[] = {
    // start  world         name                       fixed  dark   page
    { 0, World::Ring,   "red",                      false, false, -1},
    { 4, World::Tunnel, "green",                    false, false, -1},
    { 8, World::City,   "blue",                     false, false, -1},
    {12, World::Ring,   "red again, further right", false, false, -1},
};
// clang-format on
constexpr float kEndBeat = 16;
static_assert(showrecord::scenesInOrder(kScenes, kEndBeat));
constexpr int kSceneCount = int(std::size(kScenes));
constexpr auto kSceneStarts = showrecord::sceneStarts(kScenes, kEndBeat);
constexpr int32_t passListOf(World w) {
  return w == World::Ring ? Graph::list("red world") : w == World::Tunnel ? Graph::list("green world")
                                                                          : Graph::list("blue world");
}

// Keys, authored by the fixture's own track names: in every world `strength`
// drives `w` and `shift` the three components of `u`, and the camera's tracks
// keep their names.
const showrecord::TrackName kNameRows[] = {
    {showrecord::kEveryWorld, "strength", kStrW, 1},
    {showrecord::kEveryWorld, "shift", kStrU, 3},
    {showrecord::kEveryWorld, "position", kStrCameraPosition, 3},
    {showrecord::kEveryWorld, "rotation", kStrCameraRotation, 3},
    {showrecord::kEveryWorld, "fov", kStrFieldOfView, 1},
};
constexpr showrecord::TrackNames kNames{kNameRows, 5, Graph::strings.data()};
constexpr float kW[kSceneCount] = {0.5f, 0.25f, 0.75f, 0.875f};
constexpr float kCameraX[kSceneCount] = {1, 2, 3, 4};
constexpr float kU[3] = {0.0625f, 0.125f, 0.1875f};
constexpr const char kAuthoredKeys[] = R"(
scene 0 ring
strength  0: 0.5
shift     0: 0.0625 | 0: 0.125 | 0: 0.1875
position  0: 1 | 0: 0 | 0: 0
rotation  0: 0 | 0: 0 | 0: 0
fov       0: 0.5
scene 1 tunnel
strength  0: 0.25
shift     0: 0.0625 | 0: 0.125 | 0: 0.1875
position  0: 2 | 0: 0 | 0: 0
rotation  0: 0 | 0: 0 | 0: 0
fov       0: 0.5
scene 2 city
strength  0: 0.75
shift     0: 0.0625 | 0: 0.125 | 0: 0.1875
position  0: 3 | 0: 0 | 0: 0
rotation  0: 0 | 0: 0 | 0: 0
fov       0: 0.5
scene 3 ring
strength  0: 0.875
shift     0: 0.0625 | 0: 0.125 | 0: 0.1875
position  0: 4 | 0: 0 | 0: 0
rotation  0: 0 | 0: 0 | 0: 0
fov       0: 0.5
)";
const keys::PackedShow kPacked = keys::packShow(kAuthoredKeys, kNames);
const auto kSceneTables = keys::sceneTables<std::size(kScenes)>(kPacked, passListOf);
const int32_t kFontWords[4] = {};
const int32_t kTextWords[4] = {};

uint32_t programNames[Graph::kProgramCount];
const char* fragmentTexts[Graph::kFragmentSlots];
uint32_t framebufferNames[Graph::kTargetCount + 1];
uint32_t textureNames[Graph::kTextureCount];
int32_t firstTextures[Graph::kTargetCount];

const ShowTables kFixture = [] {
  ShowTables t{};
  graph::fill<kGraph>(t);
  t.sceneCount = kSceneCount;
  t.fontWordCount = 4;
  t.textWordCount = 4;
  t.storage = {programNames, fragmentTexts, framebufferNames, textureNames, firstTextures};
  t.sceneStarts = kSceneStarts.beats;
  t.scenePassLists = kSceneTables.passLists;
  t.sceneTracks = kSceneTables.tracks;
  t.tracks = kPacked.tracks;
  t.keys = kPacked.keys;
  t.fontWords = kFontWords;
  t.textWords = kTextWords;
  return t;
}();

// --- The song --------------------------------------------------------------------
// Declared as the demo's song is: instrument records and their pitch lists
// (content/instruments.h), a score of lanes packed by the score encoder
// (content/composition.cpp) and the song's sizes with its render object
// (content/song_size.h). Both instruments feed the reverb (the first six do).
// clang-format off
constexpr synth::Instrument kInstrumentTable[] = {
    // layers, partials/layer, randomBase, layerSpread,
    //   decayRange, decayBase, harmonicity, spectralSlope, detune,
    //   edgeAPivot, edgeBPivot, edgeASlope, edgeBSlope, edgeAGlide, edgeBGlide,
    //   saturation, noteFrames, releaseSlope, attackSlope, volume
    // 0: bell
    {2, 6, 3, 12,
     0.0f, 0.5f, 1.0f, -1.0f, 0.125f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     1.0f, 8192, -0.001f, 0.25f, 64.0f},
    // 1: knock
    {1, 3, 40, 0,
     0.0f, 0.25f, 0.0f, 0.0f, 0.0f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     1.0f, 4096, -0.002f, 0.5f, 96.0f},
};
// Per instrument: first pitch, differences, terminator (lanes = byte - 127).
constexpr uint8_t kPitchLists[] = {
    0x30, 0x07, 0x80,  // 0: 48, 55; 1 lane
    0x24, 0x80,        // 1: 36; 1 lane
};
// clang-format on
constexpr int kInstrumentCount = int(std::size(kInstrumentTable));
static_assert(synth::pitchListCount(kPitchLists) == kInstrumentCount, "one pitch list per instrument");
constexpr int kSongFrames = int(kEndBeat) * songtime::kFramesPerBeat;
using SongRenderObject = synth::SongRenderFor<kSongFrames, kInstrumentCount>;
SongRenderObject fixtureSong;

// The score in ticks (8 a beat): the bell plays 48 at beat 1 and 55 at beat 6,
// the knock 36 at beats 10 and 13.
constexpr int kTick = synth::kFramesPerTick;
score::Score fixtureScore() {
  return {{
      {0, 0, {{0, 100}, {1, 80}}, {{8, 0}, {40, 1}, {0, 2}}},
      {1, 2, {{0, 120}}, {{80, 0}, {24, 1}, {0, 1}}},
  }};
}
struct Note {
  int instrument, startTick;
};
constexpr Note kNotes[] = {{0, 8}, {0, 48}, {1, 80}, {1, 104}};

// Reads one texel of an RGBA32F texture through a scratch framebuffer.
void texel(uint32_t texture, int width, int height, int x, int y, float out[4]) {
  std::vector<float> all(size_t(width) * size_t(height) * 4);
  testgl::readTexture(texture, width, height, all.data());
  for (int c = 0; c < 4; ++c) out[c] = all[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
}

// The fixture's instruments play their score, rendered in the song's own
// render object, all of them and each alone: each note's direct sound (the
// mix before the reverb) starts in the first frames of its tick and there is
// none outside the notes; the output sounds (the reverb's comb line carries
// over from pass to pass, so the wet mix is not silent before the first note).
TEST(FixtureShow, ItsInstrumentsPlayTheirScore) {
  score::StoredScore stored;
  ASSERT_EQ(score::encodeScore(fixtureScore(), kInstrumentTable, kInstrumentCount, kPitchLists, stored, kSongFrames),
            "");
  const synth::SongData song{kInstrumentTable, kInstrumentCount, kPitchLists, stored.palettes.data(),
                             stored.timing.data(), stored.notes.data()};
  synth::ensureRandomTable();
  fixtureSong.load(song);
  ASSERT_EQ(synth::songLimitExceeded(fixtureSong, song, kSongFrames), "");

  for (int stem : {-1, 0, 1}) {
    SCOPED_TRACE(::testing::Message() << "stem " << stem);
    fixtureSong.reset();
    fixtureSong.render(kSongFrames, stem);
    std::vector<bool> inNote(kSongFrames, false);
    for (const Note& note : kNotes) {
      if (stem >= 0 && note.instrument != stem) continue;
      const int start = note.startTick * kTick, frames = kInstrumentTable[note.instrument].noteFrames;
      double onset = 0;
      for (int f = start; f < start + frames; ++f) {
        inNote[size_t(f)] = true;
        if (f < start + 64) onset += std::abs(fixtureSong.dry[2 * f]) + std::abs(fixtureSong.dry[2 * f + 1]);
      }
      EXPECT_GT(onset, 0) << "instrument " << note.instrument << " silent at tick " << note.startTick;
    }
    int stray = -1;
    for (int f = 0; f < kSongFrames && stray < 0; ++f)
      if (!inNote[size_t(f)] && (fixtureSong.dry[2 * f] != 0 || fixtureSong.dry[2 * f + 1] != 0)) stray = f;
    EXPECT_EQ(stray, -1) << "sound at frame " << stray << " (tick " << stray / kTick << "), outside every note";
    EXPECT_TRUE(std::any_of(fixtureSong.output, fixtureSong.output + 2 * kSongFrames, [](int16_t v) { return v != 0; }))
        << "the output is silent";
  }
}

TEST(FixtureShow, StartsUpAndDrawsEachSceneFromItsTables) {
  ASSERT_EQ(kPacked.error, nullptr) << "line " << kPacked.errorLine << ": " << kPacked.errorText;
  ASSERT_EQ(kPacked.sceneCount, kSceneCount);
  EXPECT_EQ(keys::sceneWorldMismatch(kPacked, kScenes), -1) << "a scene line names another world than its row";
  testgl::ensureContext();  // the display phase, at 1280x720
  player::useTables(kFixture);
  app::startUp({.first = app::Phase::Programs, .last = app::Phase::Precalculation, .wait = false});

  // The counts and the end come from the tables.
  EXPECT_EQ(timeline::sceneCount(), kSceneCount);
  EXPECT_EQ(timeline::endBeat(), kEndBeat);
  int scene = -1;
  float local = 0;
  EXPECT_FALSE(timeline::selectScene(kEndBeat, scene, local));
  EXPECT_FALSE(show::drawFrame(kEndBeat)) << "a frame at the end beat";

  // Frames in each scene, the fixture's own last one at its very start beat:
  // its world's program, its own track values (the three components of u
  // each in its channel) and camera, over the precalculated texture.
  const float primaries[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const struct {
    float beat;
    int scene;
  } frames[] = {{1.5f, 0}, {5.5f, 1}, {9.5f, 2}, {12.0f, 3}, {15.5f, 3}};
  for (const auto& frame : frames) {
    const int s = frame.scene;
    SCOPED_TRACE(::testing::Message() << "beat " << frame.beat << ", scene " << s);
    ASSERT_TRUE(show::drawFrame(frame.beat));
    const float* colour = primaries[int(kScenes[s].world)];
    float got[4];
    texel(passes::targetTexture(kSceneTarget), 1280, 720, 640, 360, got);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(got[c], colour[c] * kW[s] + kU[c] + 0.125f * (c == 0 ? kCameraX[s] : 0.0f) + 0.25f)
          << "channel " << c;
    // The fixture's own pass halves it, and the window shows the halved picture (8 bits a channel).
    float halved[4];
    texel(passes::targetTexture(kHalvedTarget), 1280, 720, 640, 360, halved);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(halved[c], 0.5f * got[c]) << "halved channel " << c;
    float window[4] = {};
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    glReadPixels(640, 360, 1, 1, GL_RGBA, GL_FLOAT, window);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(window[c], std::min(halved[c], 1.0f), 1.0 / 255) << "window channel " << c;
  }

  // The tables of the demo's show again, for whatever runs next in this process.
  app::loadContent();
}

}  // namespace
