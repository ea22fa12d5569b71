// A show made here, unlike the demo's in every count (three scenes, one per
// world, five programs, two targets, 25 StringTable entries) and a song of
// two playing instruments, handed to the engines as tables and run through
// the start-up and a frame in each scene: the engines size and play from
// the tables alone and hold no fact of the demo's show. Its keys are text
// packed by the show's key packer with the fixture's own track names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "content/content.h"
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
// Program 0 fills the precalculated target 0 with .25; scene program 1, 2 or 3
// draws its world's colour times the animated uniform `w`, plus an eighth of
// the camera position and the precalculated texel, into target 1; program 4
// copies target 1 to the window.
constexpr int kStrW = 24;
const char* const kStrings[] = {
    "#version 410\nuniform vec2 Y;uniform sampler2D V[1];uniform mat4 uV;uniform float w;out vec4 o;\n",
    "void main(){o=vec4(.25);}\n",
    "void main(){o=vec4(vec3(1,0,0)*w+.125*uV[3].xyz+texture(V[0],vec2(.5)).rgb,1);}\n",
    "void main(){o=vec4(vec3(0,1,0)*w+.125*uV[3].xyz+texture(V[0],vec2(.5)).rgb,1);}\n",
    "void main(){o=vec4(vec3(0,0,1)*w+.125*uV[3].xyz+texture(V[0],vec2(.5)).rgb,1);}\n",
    "void main(){o=texture(V[0],gl_FragCoord.xy/Y);}\n",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "",  // the camera slots: kStrCameraPosition, kStrCameraRotation, kStrFieldOfView
    "w",
};
constexpr int kStringCount = int(sizeof kStrings / sizeof kStrings[0]);
static_assert(kStrCameraPosition == 21 && kStrFieldOfView == 23 && kStrW == kStringCount - 1,
              "the fixture's strings put the camera tracks' names where the player's rule wants them");

const int32_t kFragmentList[] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
const ProgramDesc kPrograms[] = {{2, 0}, {2, 2}, {2, 4}, {2, 6}, {2, 8}};
const RenderTarget kTargets[] = {{1, 16, 16, 1, 1, 0}, {1, 0, 0, 1, 0, 0}};
const PassDesc kPasses[] = {{0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 0}};
const PassInputs kPassInputs[] = {{0, {}}, {1, {{0, 0}}}, {1, {{0, 0}}}, {1, {{0, 0}}}, {1, {{1, 0}}}};
// One list per world: the precalculation, the world's scene, the window.
const int32_t kPassLists[] = {3, 0, 1, 4, 3, 0, 2, 4, 3, 0, 3, 4};
const int32_t kStageEnds[kStageCount] = {2, 2, 2, 2, 3};
const float kSceneStarts[] = {0, 4, 8, 12};
const int32_t kScenePassLists[] = {0, 4, 8};

// Keys, authored by the fixture's own track names: in every world `strength`
// drives `w`, and the camera's tracks keep their names.
const showrecord::TrackName kNameRows[] = {
    {showrecord::kEveryWorld, "strength", kStrW, 1},
    {showrecord::kEveryWorld, "position", kStrCameraPosition, 3},
    {showrecord::kEveryWorld, "rotation", kStrCameraRotation, 3},
    {showrecord::kEveryWorld, "fov", kStrFieldOfView, 1},
};
constexpr showrecord::TrackNames kNames{kNameRows, 4, kStrings};
constexpr float kW[3] = {0.5f, 0.25f, 0.75f};
constexpr float kCameraX[3] = {1, 2, 3};
constexpr const char kAuthoredKeys[] = R"(
scene 0 ring
strength  0: 0.5
position  0: 1 | 0: 0 | 0: 0
rotation  0: 0 | 0: 0 | 0: 0
fov       0: 0.5
scene 1 tunnel
strength  0: 0.25
position  0: 2 | 0: 0 | 0: 0
rotation  0: 0 | 0: 0 | 0: 0
fov       0: 0.5
scene 2 city
strength  0: 0.75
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

uint32_t programNames[5];
const char* fragmentTexts[10];
uint32_t framebufferNames[3];
uint32_t textureNames[2];
int32_t firstTextures[2];

const ShowTables kFixture{
    kStringCount, 3, 10, 5, 2, 2, 5, 4, 4,
    {programNames, fragmentTexts, framebufferNames, textureNames, firstTextures},
    kStrings, kFragmentList, kPrograms, kTargets, kPasses, kPassInputs, kPassLists, kStageEnds,
    kSceneStarts, kScenePassLists, kSceneTracks, kPacked.tracks, kPacked.keys, kFontWords, kTextWords,
};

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
  synth::loadSong(song.data());
  player::useTables(kFixture);
  app::startUp({.first = app::Phase::RandomTable, .last = app::Phase::Song, .wait = false});
  app::startUp({.first = app::Phase::Programs, .last = app::Phase::Precalculation, .wait = false});

  // The song: both instruments sound, the reverb's and the dry one.
  int loud = 0;
  for (int i = 0; i < 2 * 256; ++i) loud = std::max(loud, std::abs(int(synth::OutputBuffer[i])));
  EXPECT_GT(loud, 0) << "the fixture song is silent";

  // The counts and the end come from the tables.
  EXPECT_EQ(timeline::sceneCount(), 3);
  EXPECT_EQ(timeline::endBeat(), 12.0f);
  int scene = -1;
  float local = 0;
  EXPECT_FALSE(timeline::selectScene(12.0f, scene, local));
  EXPECT_FALSE(show::drawFrame(12.0f)) << "a frame at the end beat";

  // A frame in each scene: its world's program, its own track values and
  // camera, over the precalculated texture.
  const float primaries[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(::testing::Message() << "scene " << s);
    ASSERT_TRUE(show::drawFrame(kSceneStarts[s] + 1.5f));
    float got[4];
    texel(passes::targetTexture(1), 1280, 720, 640, 360, got);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(got[c], primaries[s][c] * kW[s] + 0.125f * (c == 0 ? kCameraX[s] : 0.0f) + 0.25f) << "channel " << c;
    // The window shows the same picture (8 bits a channel).
    float window[4] = {};
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    glReadPixels(640, 360, 1, 1, GL_RGBA, GL_FLOAT, window);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(window[c], std::min(got[c], 1.0f), 1.0 / 255) << "window channel " << c;
  }

  // The tables of the demo's show again, for whatever runs next in this process.
  app::loadContent();
}

}  // namespace
