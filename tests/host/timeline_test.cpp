// Scene selection, scene evaluation, the camera and the shape of the show's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/graph.h"
#include "content/show_record.h"
#include "content/timeline_data.h"
#include "player/timeline.h"

namespace {

TEST(TimelineSelect, SceneAndLocalTime) {
  struct Case { float t; bool found; int scene; float u; };
  const Case cases[] = {
      {0.0f, true, 0, 0.0f},
      {21.99f, true, 0, 21.99f},
      {22.0f, true, 1, 0.0f},  // a boundary belongs to the later scene
      {60.5f, true, 2, 0.5f},
      {390.75f, true, 18, 30.75f},
      {391.0f, true, 19, 0.0f},
      {559.99f, true, 25, 559.99f - 504.0f},
      {560.0f, false, 0, 0.0f},
      {1e6f, false, 0, 0.0f},
  };
  for (const Case& c : cases) {
    int scene = -1;
    float u = -1.0f;
    ASSERT_EQ(timeline::selectScene(c.t, scene, u), c.found) << "t = " << c.t;
    if (!c.found) continue;
    EXPECT_EQ(scene, c.scene) << "t = " << c.t;
    EXPECT_EQ(u, c.u) << "t = " << c.t;
  }
}

TEST(TimelineCamera, ZeroAnglesGiveTheIdentity) {
  float m[16];
  for (float& x : m) x = 7.0f;
  timeline::rotationMatrix(0.0f, 0.0f, 0.0f, m);
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], identity[i]) << "m" << i;
  for (int i = 12; i < 16; ++i) EXPECT_EQ(m[i], 7.0f) << "m" << i << " is not a rotation entry";
}

// Rows (m0 m1 m2), (m4 m5 m6), (m8 m9 m10) form Ry(x1) . Rx(-x0) . Rz(-x2).
TEST(TimelineCamera, RotationIsYawPitchRoll) {
  using M = std::array<std::array<double, 3>, 3>;
  auto mul = [](const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
  };
  auto rx = [](double t) { return M{{{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}}}; };
  auto ry = [](double t) { return M{{{std::cos(t), 0, std::sin(t)}, {0, 1, 0}, {-std::sin(t), 0, std::cos(t)}}}; };
  auto rz = [](double t) { return M{{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}}; };

  const float angles[][3] = {
      {0.6875f, 0.0f, 0.0f}, {0.0f, 1.5625f, 0.0f}, {0.0f, 0.0f, -0.19921875f},
      {-0.115234375f, -0.765625f, 0.25f}, {0.3f, 3.15625f, -1.2f},
  };
  for (const auto& x : angles) {
    SCOPED_TRACE(::testing::Message() << x[0] << " " << x[1] << " " << x[2]);
    float m[16];
    timeline::rotationMatrix(x[0], x[1], x[2], m);
    const M expected = mul(mul(ry(x[1]), rx(-x[0])), rz(-x[2]));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[4 * i + j], expected[i][j], 2e-7) << i << "," << j;
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[7], 0.0f);
    EXPECT_EQ(m[11], 0.0f);
    // The forward direction (0, 0, 1) goes to (sin x1 cos x0, sin x0, cos x1 cos x0).
    EXPECT_NEAR(m[2], std::sin(x[1]) * std::cos(x[0]), 2e-7);
    EXPECT_NEAR(m[6], std::sin(x[0]), 2e-7);
    EXPECT_NEAR(m[10], std::cos(x[1]) * std::cos(x[0]), 2e-7);
  }
}

TEST(TimelineCamera, SingleSineIsTheRoundedSine) {
  for (float x = -7.0f; x < 7.0f; x += 0.0390625f) {
    const float expected = static_cast<float>(std::sin(static_cast<double>(x)));
    const float got = timeline::sineSingle(x);
    // Rounded once from extended precision: equal to the correctly rounded sine
    // or, at a near-tie, its neighbour.
    EXPECT_LE(std::fabs(got - expected), std::fabs(std::nextafter(expected, 2.0f) - expected)) << x;
  }
  EXPECT_EQ(timeline::sineSingle(0.0f + 1.5707964f), 1.0f);
  EXPECT_EQ(timeline::sineSingle(-0.0f), 0.0f);
}

TEST(TimelineCamera, FieldOfViewPair) {
  struct Case { float v; int w, h; double x, y; };
  const Case cases[] = {
      {0.2578125f, 1280, 720, 0.46877, 0.26368},
      {0.2578125f, 720, 720, 0.26368, 0.26368},
      {0.0f, 1280, 720, 0.0, 0.0},
      {0.78125f, 640, 480, 4.0 / 3.0 * std::tan(0.78125), std::tan(0.78125)},
  };
  for (const Case& c : cases) {
    float out[2] = {-1.0f, -1.0f};
    timeline::fieldOfViewPair(c.v, c.w, c.h, out);
    EXPECT_NEAR(out[0], c.x, 1e-5) << c.v << " at " << c.w << "x" << c.h;
    EXPECT_NEAR(out[1], c.y, 1e-5) << c.v << " at " << c.w << "x" << c.h;
    EXPECT_EQ(out[0], static_cast<float>(c.w) / static_cast<float>(c.h) * out[1]);
  }
}

TEST(TimelineEvaluate, CameraAndSlotsOfTheOpeningScene) {
  timeline::SceneState state;
  timeline::evaluateScene(0, 0.0f, 1280, 720, state);
  const float* m = state.cameraMatrix;
  float rotation[16];
  timeline::rotationMatrix(0.6875f, 0.0f, 0.0f, rotation);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], rotation[i]) << "m" << i;
  EXPECT_EQ(m[12], 0.0f);
  EXPECT_EQ(m[13], 1.796875f);
  EXPECT_EQ(m[14], -80.0f);
  EXPECT_EQ(m[15], 1.0f);
  float fov[2];
  timeline::fieldOfViewPair(0.2578125f, 1280, 720, fov);
  EXPECT_EQ(state.fieldOfView[0], fov[0]);
  EXPECT_EQ(state.fieldOfView[1], fov[1]);
  // Slot j holds track j: position, rotation, fov, AC (1 before its first key at 3.5), ...
  EXPECT_EQ(state.trackValues[0][2], -80.0f);
  EXPECT_EQ(state.trackValues[1][0], 0.6875f);
  EXPECT_EQ(state.trackValues[2][0], 0.2578125f);
  EXPECT_EQ(state.trackValues[3][0], 1.0f);
  EXPECT_EQ(state.trackValues[7][0], 0.0f);

  // The end of scene 0: the pitch has reached its second key.
  timeline::evaluateScene(0, 22.0f, 1280, 720, state);
  timeline::rotationMatrix(0.150390625f, 0.0f, 0.0f, rotation);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], rotation[i]) << "m" << i;
  EXPECT_EQ(state.trackValues[5][0], -0.5f);  // AO
}

TEST(TimelineEvaluate, LaterSceneLeavesLongerSlotsTails) {
  timeline::SceneState state;  // one state, evaluated twice
  timeline::evaluateScene(0, 0.0f, 1280, 720, state);  // slot 0: position (0, 1.796875, -80)
  timeline::evaluateScene(1, 30.0f, 1280, 720, state);  // slot 0: AR, one component
  EXPECT_EQ(state.trackValues[0][0], 0.0f);
  EXPECT_EQ(state.trackValues[0][1], 1.796875f);
  EXPECT_EQ(state.trackValues[0][2], -80.0f);
  EXPECT_EQ(state.trackValues[4][0], 40.0f);  // AK's flash at local time 30
  EXPECT_FLOAT_EQ(state.trackValues[5][2], 31.5f * 30.0f / 38.0f);
}

// Splits "position 2/2/2; AC 1" into (name, key counts) rows.
struct TrackShape { std::string name; std::vector<int> counts; };
std::vector<TrackShape> parseShape(const char* text) {
  std::vector<TrackShape> rows;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ';')) {
    std::stringstream fields(item);
    TrackShape row;
    std::string counts;
    fields >> row.name >> counts;
    std::stringstream c(counts);
    std::string n;
    while (std::getline(c, n, '/')) row.counts.push_back(std::stoi(n));
    rows.push_back(row);
  }
  return rows;
}

int32_t slotOf(const std::string& name) {
  if (name == "position") return kStrCameraPosition;
  if (name == "rotation") return kStrCameraRotation;
  if (name == "fov") return kStrFieldOfView;
  for (int i = 0; i < kStringCount; ++i)
    if (name == StringTable[i]) return i;
  return -1;
}

// The show's scene table: start, pass list and, per track in order, the key count of each component.
TEST(TimelineShape, ScenesTracksAndKeyCounts) {
  struct Scene { int index; float start; int passList; const char* tracks; };
  const Scene table[] = {
      {0, 0, 0, "position 1/1/1; rotation 2/1/1; fov 1; AC 8; AD 1; AO 2; AT 1; AP 1"},
      {1, 22, 29, "AR 1; AH 1; AM 5; AS 1; AK 4; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 2"},
      {2, 60, 29, "AR 1; AH 2; AM 1; AS 1; AK 1; position 1/1/1; rotation 1/1/1; fov 1; AC 4; AD 1; AO 1"},
      {3, 64, 29, "AR 1; AH 1; AM 9; AS 1; AK 1; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1"},
      {4, 92, 29, "AR 1; AH 2; AM 1; AS 1; AK 1; position 1/1/1; rotation 1/1/1; fov 1; AC 4; AD 1; AO 1"},
      {5, 96, 58, "AR 1; AS 1; AK 1; AJ 1; position 2/2/2; rotation 2/2/2; fov 1; AC 4; AD 1; AO 2; AT 1; AP 1"},
      {6, 124, 58, "AR 1; AS 1; AK 1; AJ 1; position 2/2/2; rotation 2/2/2; fov 1; AC 4; AD 1; AO 4; AT 1; AP 1"},
      {7, 168, 29, "AR 1; AH 1; AM 1; AS 3; AK 1; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1"},
      {8, 200, 29, "AR 1; AH 1; AM 1; AS 2; AK 1; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1"},
      {9, 208, 29, "AR 1; AH 1; AM 1; AS 2; AK 1; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1"},
      {10, 216, 29, "AR 1; AH 1; AM 1; AS 5; AK 1; position 3/3/3; rotation 3/3/3; fov 1; AC 1; AD 1; AO 1"},
      {11, 224, 29, "AR 1; AH 1; AM 1; AS 2; AK 1; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 12; AO 1"},
      {12, 232, 58, "AR 1; AS 1; AK 1; AJ 1; position 2/2/2; rotation 2/2/2; fov 1; AC 2; AD 15; AO 2; AT 1; AP 1"},
      {13, 264, 58, "AR 1; AS 1; AK 1; AJ 1; position 2/2/2; rotation 2/2/2; fov 1; AC 2; AD 1; AO 2; AT 1; AP 1"},
      {14, 296, 58, "AR 1; AS 1; AK 1; AJ 2; AQ 1; AG 2; AN 3; AI 2; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 2; AT 1; AP 1"},
      {15, 312, 58, "AR 1; AS 1; AK 1; AJ 1; AQ 1; AG 2; AN 5; AI 2; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1; AT 1; AP 1"},
      {16, 328, 58, "AR 1; AS 1; AK 1; AJ 3; AQ 1; AG 1; AN 3; AI 2; position 4/3/4; rotation 3/3/3; fov 1; AC 1; AD 1; AO 1; AT 1; AP 1"},
      {17, 344, 58, "AR 1; AS 1; AK 1; AJ 1; AQ 1; AG 1; AN 6; AI 2; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1; AT 1; AP 1"},
      {18, 360, 58, "AR 1; AS 1; AK 1; AJ 1; position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 2; AO 1; AT 5; AP 1"},
      {19, 391, 58, "AR 1; AS 3; AK 1; AJ 1; position 3/3/4; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1; AT 7; AP 1"},
      {20, 408, 58, "AR 1; AS 4; AK 1; AJ 1; position 3/3/3; rotation 3/3/3; fov 1; AC 1; AD 1; AO 1; AT 14; AP 1"},
      {21, 424, 58, "AR 1; AS 2; AK 1; AJ 1; position 3/3/3; rotation 3/3/3; fov 1; AC 1; AD 1; AO 1; AT 64; AP 1"},
      {22, 440, 58, "AR 1; AS 2; AK 1; AJ 1; position 4/4/4; rotation 4/4/4; fov 2; AC 1; AD 1; AO 1; AT 4; AP 2"},
      {23, 472, 58, "AR 1; AS 2; AK 1; AJ 1; position 2/2/2; rotation 2/2/2; fov 1; AC 2; AD 1; AO 1; AT 2; AP 2"},
      {24, 488, 0, "position 2/2/2; rotation 2/2/2; fov 1; AC 1; AD 1; AO 1; AT 1; AP 1"},
      {25, 504, 0, "position 3/3/3; rotation 3/3/3; fov 1; AC 4; AD 1; AO 1; AT 2; AP 3"},
  };
  ASSERT_EQ(std::size(table), static_cast<size_t>(timeline::sceneCount()));
  EXPECT_EQ(showdata::sceneStarts[timeline::sceneCount()], timeline::endBeat());
  EXPECT_EQ(timeline::endBeat(), 560.0f);

  int firstTrack = 0;
  for (const Scene& s : table) {
    SCOPED_TRACE(::testing::Message() << "scene " << s.index);
    EXPECT_EQ(showdata::sceneStarts[s.index], s.start);
    EXPECT_EQ(timeline::passListOffset(s.index), s.passList);
    EXPECT_EQ(showdata::sceneTrackRanges[s.index].firstInt, 10 * firstTrack);

    const std::vector<TrackShape> shape = parseShape(s.tracks);
    ASSERT_EQ(timeline::trackCount(s.index), static_cast<int>(shape.size()));
    EXPECT_GE(shape.size(), 8u);
    EXPECT_LE(shape.size(), 16u);
    firstTrack += static_cast<int>(shape.size());

    int cameraSeen = 0;
    for (size_t j = 0; j < shape.size(); ++j) {
      SCOPED_TRACE(::testing::Message() << "track " << j << " " << shape[j].name);
      const Track& t = timeline::sceneTrack(s.index, static_cast<int>(j));
      EXPECT_EQ(&t, &showdata::trackTable[firstTrack - shape.size() + j]);
      ASSERT_NE(slotOf(shape[j].name), -1);
      EXPECT_EQ(t.uniformSlot, slotOf(shape[j].name));
      ASSERT_EQ(t.componentCount, static_cast<int32_t>(shape[j].counts.size()));
      for (int c = 0; c < 4; ++c) {
        if (c < t.componentCount) {
          EXPECT_EQ(t.keys[2 * c + 1], shape[j].counts[c]) << "component " << c;
          EXPECT_GE(t.keys[2 * c], 0);
          EXPECT_LE(t.keys[2 * c] + t.keys[2 * c + 1], showdata::keyTableSize);
          // Keys in one component are sorted by time; times lie within -8 .. 64.
          for (int k = 0; k < t.keys[2 * c + 1]; ++k) {
            const float time = tracks::keyTime(showdata::keyTable[t.keys[2 * c] + k]);
            EXPECT_GE(time, -8.0f);
            EXPECT_LE(time, 64.0f);
            if (k > 0) EXPECT_LE(tracks::keyTime(showdata::keyTable[t.keys[2 * c] + k - 1]), time);
          }
        } else {
          EXPECT_EQ(t.keys[2 * c], 0);
          EXPECT_EQ(t.keys[2 * c + 1], 0);
        }
      }
      // Camera tracks: exactly one each, in the order position, rotation, field of view.
      if (t.uniformSlot >= kStrCameraPosition && t.uniformSlot <= kStrFieldOfView) {
        EXPECT_EQ(t.uniformSlot, kStrCameraPosition + cameraSeen);
        ++cameraSeen;
      }
    }
    EXPECT_EQ(cameraSeen, 3);
  }
  EXPECT_EQ(firstTrack, showdata::kTrackCount);
}

// Scenes 0, 1 and 14 carry the show's given keys.
TEST(TimelineShape, GivenScenesKeys) {
  struct Given { int scene; const char* keys; };
  const Given given[] = {
      {0, R"(scene 0 ring
          position 0: 0 (ease) | 0: 1.796875 (ease) | 0: -80 (ease)
          rotation 0: 0.6875 (ease); 22: 0.150390625 | 0: 0 (ease) | 0: 0 (ease)
          fov 0: 0.2578125 (ease)
          fade-to-black 3.5: 1 (ease); 5: 0 (ease); 10: 1 (ease); 11: 1 (ease); 13.5: 0 (ease);
             16: 0.4296875 (ease); 17: 0 (ease); 19: 0.5 (ease)
          fade-to-white 0: 0 (ease)
          slide 20.5: 0; 22: -0.5 (ease)
          window-glow 0: 1 (ease)
          craft-height 0: 0)"},
      {1, R"(scene 0 tunnel
          formation 0: 0
          pipe-wave 0: 0 (ease)
          lamp-flicker 14: 1 (ease); 16.25: 2 (hold, ease); 23: 1 (ease); 24: 2; 25: 1 (ease)
          formation-z 0: 0 (ease)
          lamp-brightness 0: 1; 26: 1 (ease); 30: 40; 31: 1 (ease)
          position 0: 0; 38: 0.8828125 | 0: 0; 38: -0.65625 | 0: 0; 38: 31.5
          rotation 0: 0; 38: 0.1240234375 | 0: 0; 38: -0.10546875 | 0: -0.19921875; 38: 0.19921875
          fov 0: 0.21875
          fade-to-black 0: 0
          fade-to-white 0: 0
          slide 0: 0.5 (ease); 1: 0)"},
      {14, R"(scene 0 city
          craft-pitch 0: 0 (ease)
          craft-z 0: 0 (ease)
          sign-speed 0: 0 (ease)
          screen-height 0: -2; 5: 0 (ease)
          crystals-page 0: 0.099609375
          screen-jitter 15: 0 (ease); 16: 32
          screen-flicker 6: 0 (ease); 8: 1; 10: 0.59375 (ease)
          screen-split 0: 0.099609375; 8: 0.019775390625
          position 0: -18.75; 16: -17.5 | 0: 1.109375; 16: 1.1875 | 0: -27.25; 16: -26.75
          rotation 0: -0.115234375; 16: -0.02587890625 | 0: -0.31640625 (ease); 16: -0.765625 | 0: 0; 16: 0
          fov 0: 0.31640625 (ease)
          fade-to-black 0: 0
          fade-to-white 0: 0 (ease)
          slide 0: -0.5; 0.5: 0 (ease)
          mood 0: 0 (ease)
          craft-size 0: 0 (ease))"},
  };
  // The record names the same scenes as given.
  std::vector<int> recorded, listed;
  for (int s = 0; s < showrecord::kSceneCount; ++s)
    if (showrecord::kScenes[s].fixedKeys) recorded.push_back(s);
  for (const Given& g : given) listed.push_back(g.scene);
  EXPECT_EQ(recorded, listed);
  for (const Given& g : given) {
    SCOPED_TRACE(::testing::Message() << "scene " << g.scene);
    auto expected = std::make_unique<keys::PackedShow>(keys::packShow(g.keys));
    ASSERT_EQ(expected->error, nullptr) << expected->error << " at line " << expected->errorLine;
    EXPECT_EQ(expected->changedCount, 0);
    ASSERT_EQ(expected->trackCount, timeline::trackCount(g.scene));
    for (int j = 0; j < expected->trackCount; ++j) {
      const Track& want = expected->tracks[j];
      const Track& got = timeline::sceneTrack(g.scene, j);
      ASSERT_EQ(got.uniformSlot, want.uniformSlot) << "track " << j;
      ASSERT_EQ(got.componentCount, want.componentCount) << "track " << j;
      for (int c = 0; c < want.componentCount; ++c) {
        ASSERT_EQ(got.keys[2 * c + 1], want.keys[2 * c + 1]);
        for (int k = 0; k < want.keys[2 * c + 1]; ++k)
          EXPECT_EQ(showdata::keyTable[got.keys[2 * c] + k], expected->keys[want.keys[2 * c] + k])
              << "track " << j << " component " << c << " key " << k;
      }
    }
  }
  // Two of the key format's examples are scene 0's pitch keys.
  const Track& rotation = timeline::sceneTrack(0, 1);
  EXPECT_EQ(showdata::keyTable[rotation.keys[0]], 0x3F300001u);
  EXPECT_EQ(showdata::keyTable[rotation.keys[0] + 1], 0x3E1A41B0u);
  // And the hold example is scene 1's second lamp-flicker key.
  EXPECT_EQ(showdata::keyTable[timeline::sceneTrack(1, 2).keys[0] + 1], 0x40014183u);
}

// The show record's text pages are the pages the scenes' text-page tracks
// show over the whole scene, and no other scene has such a track.
TEST(ShowRecord, TextPagesAsTheKeysShowThem) {
  for (int s = 0; s < showrecord::kSceneCount; ++s) {
    SCOPED_TRACE(::testing::Message() << "scene " << s);
    int track = -1;
    for (int j = 0; j < timeline::trackCount(s); ++j)
      if (timeline::sceneTrack(s, j).uniformSlot == showrecord::kTextPageSlot) track = j;
    const int page = showrecord::kScenes[s].textPage;
    if (page < 0) {
      EXPECT_EQ(track, -1);
      continue;
    }
    ASSERT_GE(track, 0);
    const float length = showrecord::sceneStart(s + 1) - showrecord::sceneStart(s);
    for (float u = 0; u < length; u += 0.25f) {
      float v[4] = {};
      tracks::evaluateTrack(showdata::keyTable, timeline::sceneTrack(s, track), u, v);
      EXPECT_EQ(int(v[0]), page) << "at local beat " << u;
    }
  }
}

// Every camera stays in the open part of its scene's world at every sixteenth
// of a beat: the distances are the bounds of the scene shaders' geometry.
TEST(TimelineShape, CamerasStayClearOfTheWorlds) {
  constexpr double kTubeClear = 3.2;      // pipes at 3.4 from the tunnel's axis, radius .09
  constexpr double kWater = -2.8;         // the water plane at y = -3 and its ripples
  constexpr double kLampBottom = 3.5;     // lamps hang from y = 3.7
  constexpr double kRoofs = 15.0;         // the tallest city building
  constexpr double kPaving = 0.1;         // the city's ground plane at y = 0
  constexpr double kLaneTube = 2.5;       // no vehicle leaves this radius around its lane
  constexpr double kRingRadius = 33.0;    // the tower zone of the ring
  constexpr double kRingTowers = 20.0;    // the tallest tower
  timeline::SceneState state;
  for (int scene = 0; scene < timeline::sceneCount(); ++scene) {
    const int list = timeline::passListOffset(scene);
    // Slot index of a uniform's track in this scene, or -1.
    auto track = [&](const char* name) {
      for (int j = 0; j < timeline::trackCount(scene); ++j)
        if (timeline::sceneTrack(scene, j).uniformSlot == slotOf(name)) return j;
      return -1;
    };
    const int as = track("AS"), ar = track("AR"), at = track("AT"), ap = track("AP");
    const float length = showdata::sceneStarts[scene + 1] - showdata::sceneStarts[scene];
    for (float u = 0.0f; u < length; u += 0.0625f) {
      timeline::evaluateScene(scene, u, 1280, 720, state);
      const double x = state.cameraMatrix[12], y = state.cameraMatrix[13], z = state.cameraMatrix[14];
      SCOPED_TRACE(::testing::Message() << "scene " << scene << " at " << u << ": camera (" << x << ", " << y
                                        << ", " << z << ")");
      if (list == 29) {  // tunnel
        ASSERT_LT(std::hypot(x, y), kTubeClear);
        ASSERT_GT(y, kWater);
        ASSERT_LT(y, kLampBottom);
        // Crafts (a quarter of a world unit per craft unit) trail their tails
        // 50 units behind the nose: behind a nose keep clear of their lines.
        const double formation = state.trackValues[ar][0];
        const double nose = state.trackValues[as][0] * 0.25 + 0.5;
        if (formation != 0 && z < nose) {
          const double line = formation > 1 ? 1.5 : 0.0;  // a pair 1.5 from the axis, else on it
          ASSERT_GT(std::fabs(std::hypot(x, y) - line), 1.0);
        }
      } else if (list == 58) {  // city
        // The paving is the plane y = 0; the text pages are read from just over it.
        ASSERT_GT(y, kPaving);
        // The street frame: distance across the street grid of the camera's quarter.
        const double angle = std::atan2(z, x);
        const double sector = std::floor(angle / (M_PI / 2) + 0.5) * (M_PI / 2);
        const double across = std::hypot(x, z) * std::sin(angle - sector);
        const double cell = std::fabs(across - 40.0 * std::floor(across / 40.0 + 0.5));
        // Buildings stand from 1 to 9 across from a street's centre line.
        if (y < kRoofs) ASSERT_TRUE(cell < 1.0 || cell > 9.0) << "across the street: " << cell;
        const double mood = state.trackValues[at][0];
        const double crafts = state.trackValues[as][0];
        if (crafts == 0) {
          // Traffic lanes along the two axes at 4, 12 and 20, sunk as the mood passes .75.
          const double s = std::clamp(mood * 4 - 3, 0.0, 1.0);
          const double sink = 32 * s * s * s;
          const double cross = std::fabs(x) > std::fabs(z) ? z : x;
          for (double level : {4.0, 12.0, 20.0})
            ASSERT_GT(std::hypot(cross, y - (level - sink)), kLaneTube) << "lane " << level;
        } else {
          // The pair flies 2 above the street at x = 0, pitched about (y 0, z -220):
          // keep 2 from its line behind the noses, where the tails are.
          const double pitch = state.trackValues[ar][0], size = state.trackValues[ap][0];
          const double zz = z + 220, c = std::cos(pitch), s2 = std::sin(pitch);
          const double along = c * zz + s2 * y - 220 - crafts, up = c * y - s2 * zz - 2;
          if (along < 1.5 * size) ASSERT_GT(std::hypot(x, up), 2.0);
        }
      } else {  // ring
        ASSERT_GT(y, 0.5);
        ASSERT_TRUE(std::hypot(x, z) > kRingRadius || y > kRingTowers);
        if (state.trackValues[ap][0] != 0) ASSERT_GT(std::hypot(x, z), 12.0) << "the rising crafts";
      }
    }
  }
}

}  // namespace
