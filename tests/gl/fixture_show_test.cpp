// A show made here, unlike the demo's in every count (three scenes, one per
// world, six programs, three targets, 12 StringTable entries, a pass of its
// own, a three-component animated uniform) and a song of two playing
// instruments, handed to the engines as tables and run through the start-up
// and a frame in each scene: the engines size and play from the tables alone
// and hold no fact of the demo's show. Its keys are text packed by the show's
// key packer with the fixture's own track names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "app/app.h"
#include "synth/song_render.h"
#include "app/startup.h"
#include "content/content.h"
#include "content/render_graph.h"
#include "content/timeline_data.h"
#include "player/gl.h"
#include "tests/synth/made_up_song.h"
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
const float kSceneStarts[] = {0, 4, 8, 12};
const int32_t kScenePassLists[] = {Graph::list("red world"), Graph::list("green world"), Graph::list("blue world")};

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
constexpr float kW[3] = {0.5f, 0.25f, 0.75f};
constexpr float kCameraX[3] = {1, 2, 3};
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
)";
const keys::PackedShow kPacked = keys::packShow(kAuthoredKeys, kNames);
const SceneTracks kSceneTracks[] = {{kPacked.sceneFirstTrack[0] * kIntsPerTrack, kPacked.sceneTrackCount[0]},
                                    {kPacked.sceneFirstTrack[1] * kIntsPerTrack, kPacked.sceneTrackCount[1]},
                                    {kPacked.sceneFirstTrack[2] * kIntsPerTrack, kPacked.sceneTrackCount[2]}};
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
  t.sceneCount = 3;
  t.fontWordCount = 4;
  t.textWordCount = 4;
  t.storage = {programNames, fragmentTexts, framebufferNames, textureNames, firstTextures};
  t.sceneStarts = kSceneStarts;
  t.scenePassLists = kScenePassLists;
  t.sceneTracks = kSceneTracks;
  t.tracks = kPacked.tracks;
  t.keys = kPacked.keys;
  t.fontWords = kFontWords;
  t.textWords = kTextWords;
  return t;
}();

// --- The song --------------------------------------------------------------------
// Instruments 0 (through the reverb) and 6 (dry) play two notes each.

// Reads one texel of an RGBA32F texture through a scratch framebuffer.
void texel(uint32_t texture, int width, int height, int x, int y, float out[4]) {
  std::vector<float> all(size_t(width) * size_t(height) * 4);
  testgl::readTexture(texture, width, height, all.data());
  for (int c = 0; c < 4; ++c) out[c] = all[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
}

TEST(FixtureShow, StartsUpAndDrawsEachSceneFromItsTables) {
  ASSERT_EQ(kPacked.error, nullptr) << "line " << kPacked.errorLine << ": " << kPacked.errorText;
  ASSERT_EQ(kPacked.sceneCount, 3);
  testgl::ensureContext();  // the display phase, at 1280x720
  const madeupsong::Song song({0, 6});
  app::songRender().load(song.data());
  player::useTables(kFixture);
  app::startUp({.first = app::Phase::RandomTable, .last = app::Phase::Song, .wait = false});
  app::startUp({.first = app::Phase::Programs, .last = app::Phase::Precalculation, .wait = false});

  // The song: both instruments sound, the reverb's and the dry one.
  int loud = 0;
  for (int i = 0; i < 2 * 256; ++i) loud = std::max(loud, std::abs(int(app::songRender().output[i])));
  EXPECT_GT(loud, 0) << "the fixture song is silent";

  // The counts and the end come from the tables.
  EXPECT_EQ(timeline::sceneCount(), 3);
  EXPECT_EQ(timeline::endBeat(), 12.0f);
  int scene = -1;
  float local = 0;
  EXPECT_FALSE(timeline::selectScene(12.0f, scene, local));
  EXPECT_FALSE(show::drawFrame(12.0f)) << "a frame at the end beat";

  // A frame in each scene: its world's program, its own track values (the
  // three components of u each in its channel) and camera, over the
  // precalculated texture.
  const float primaries[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(::testing::Message() << "scene " << s);
    ASSERT_TRUE(show::drawFrame(kSceneStarts[s] + 1.5f));
    float got[4];
    texel(passes::targetTexture(kSceneTarget), 1280, 720, 640, 360, got);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(got[c], primaries[s][c] * kW[s] + kU[c] + 0.125f * (c == 0 ? kCameraX[s] : 0.0f) + 0.25f)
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
