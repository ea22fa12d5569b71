// Key decoding, component and track evaluation, and the key packer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/timeline_data.h"
#include "player/tracks.h"

namespace {

// Packs one scene holding one single-component track and returns its keys.
std::vector<uint32_t> componentKeys(const std::string& keysText) {
  const std::string text = "scene 0\nAC " + keysText + "\n";
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(text.c_str()));
  EXPECT_EQ(show->error, nullptr) << keysText << " (line " << show->errorLine << ")";
  const Track& t = show->tracks[0];
  return std::vector<uint32_t>(show->keys + t.keys[0], show->keys + t.keys[0] + t.keys[1]);
}

float at(const std::vector<uint32_t>& k, float t) {
  return tracks::evaluateComponent(k.data(), 0, static_cast<int32_t>(k.size()), t);
}

TEST(TracksKeyDecode, ExampleKeys) {
  struct Case { uint32_t key; float value, time; bool hold, ease; };
  const Case cases[] = {
      {0x00000000u, 0.0f, 0.0f, false, false},
      {0x3F300001u, 0.6875f, 0.0f, false, true},
      {0x3E1A41B0u, 0.150390625f, 22.0f, false, false},
      {0x40014183u, 2.0f, 16.25f, true, true},
      {0xC02ABF81u, -2.65625f, -1.0f, false, true},
      {0xC1B68000u, -22.75f, -0.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.key);
    EXPECT_EQ(tracks::keyValue(c.key), c.value);
    EXPECT_EQ(tracks::keyTime(c.key), c.time);
    EXPECT_EQ(std::signbit(tracks::keyTime(c.key)), std::signbit(c.time));
    EXPECT_EQ(tracks::keyHold(c.key), c.hold);
    EXPECT_EQ(tracks::keyEase(c.key), c.ease);
    // Packing the decoded fields gives the word back.
    EXPECT_EQ(keys::packKey(c.time, c.value, c.hold, c.ease), c.key);
  }
}

TEST(TracksComponent, EdgeCases) {
  // The hold example: value 2 from 16.25 up to (not including) 23.
  const std::string hold = "14: 1 (ease); 16.25: 2 (hold, ease); 23: 1 (ease); 24: 2; 25: 1 (ease)";
  struct Case { const char* what; std::string keys; float t, expected; };
  const Case cases[] = {
      {"single key before it", "5: 3", -100.0f, 3.0f},
      {"single key after it", "5: 3", 100.0f, 3.0f},
      {"before the first key", "2: 1; 4: 3", 0.0f, 1.0f},
      {"at the first key", "2: 1; 4: 3", 2.0f, 1.0f},
      {"at a later key", "2: 1; 4: 3; 6: -5", 4.0f, 3.0f},
      {"at the last key", "2: 1; 4: 3; 6: -5", 6.0f, -5.0f},
      {"after the last key", "2: 1; 4: 3; 6: -5", 1000.0f, -5.0f},
      {"negative key times", "-8: 4; -4: 0", -6.0f, 2.0f},
      {"-0 equals 0", "-0: 7; 1: 9", 0.0f, 7.0f},
      {"hold at its key", hold, 16.25f, 2.0f},
      {"hold inside", hold, 20.0f, 2.0f},
      {"hold just before the next key", hold, 22.999998f, 2.0f},
      {"hold ends at the next key", hold, 23.0f, 1.0f},
      {"a hold on the last key does nothing", "0: 0; 1: 4 (hold)", 2.0f, 4.0f},
      {"two keys at one time: the first applies there", "0: 0; 1: 5; 1: 10; 2: 20", 1.0f, 5.0f},
      {"two keys at one time: the second after it", "0: 0; 1: 5; 1: 10; 2: 20", 1.5f, 15.0f},
      {"two keys at one time: before them", "0: 0; 1: 5; 1: 10; 2: 20", 0.5f, 2.5f},
      {"linear", "0: 0; 4: 8", 1.0f, 2.0f},
      {"linear, later segment with its own slope", "0: 0; 4: 8; 5: 0", 4.25f, 6.0f},
      {"smoothstep midpoint", "0: 2 (ease); 2: 6 (ease)", 1.0f, 4.0f},
      {"smoothstep quarter", "0: 0 (ease); 4: 32 (ease)", 1.0f, 5.0f},  // 3/16 - 2/64 = 5/32
      {"ease at the start only", "0: 0 (ease); 1: 1", 0.5f, 0.375f},     // 2s^2 - s^3
      {"ease at the end only", "0: 0; 1: 1 (ease)", 0.5f, 0.625f},       // s + s^2 - s^3
      {"ease on a middle key flattens both sides", "0: 0; 1: 1 (ease); 2: 0", 1.5f, 0.625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.keys);
    EXPECT_EQ(at(componentKeys(c.keys), c.t), c.expected) << "t = " << c.t;
  }
}

// Far-apart values make d and the sums round, so the fixed nesting in single
// precision (3d - 2a - b as ((3d - a) - a) - b) gives these bits and, for
// instance, (3d - 2a) - b does not.
// Expected values computed independently with float rounding at every step.
TEST(TracksComponent, HermiteNestingInSinglePrecision) {
  struct Case { const char* keys; float t, expected; };
  const Case cases[] = {
      {"0: 1856; 1: 0.0000972747802734375", 0.3f, 1299.2000732421875f},
      {"0: -0.00653076171875; 1: 608", 0.3f, 182.39541625976562f},
      {"0: -0.00010395050048828125; 1: 192", 0.3f, 57.59992599487305f},
      {"0: -712; 1: 0.0009002685546875 (ease)", 0.3f, -453.5436706542969f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::vector<uint32_t> k = componentKeys(c.keys);
    EXPECT_EQ(at(k, c.t), c.expected);
    // Still within rounding of the exact polynomial.
    const double v0 = tracks::keyValue(k[0]), d = double(tracks::keyValue(k[1])) - v0, s = c.t;
    const double a = tracks::keyEase(k[0]) ? 0 : d, b = tracks::keyEase(k[1]) ? 0 : d;
    const double exact = v0 + s * (a + s * ((3 * d - 2 * a - b) + s * (a + b - 2 * d)));
    EXPECT_NEAR(at(k, c.t), exact, 1e-6 * std::fabs(d));
  }
}

TEST(TracksTrack, WritesOnlyItsComponents) {
  const char* text =
      "scene 0\n"
      "AC 0: 1; 2: 3\n"
      "position 0: 10 | 0: 20; 4: 24 | 0: -30\n";
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(text));
  ASSERT_EQ(show->error, nullptr);
  float v[4] = {99.0f, 99.0f, 99.0f, 99.0f};
  tracks::evaluateTrack(show->keys, show->tracks[0], 1.0f, v);
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[1], 99.0f);
  EXPECT_EQ(v[3], 99.0f);
  tracks::evaluateTrack(show->keys, show->tracks[1], 2.0f, v);
  EXPECT_EQ(v[0], 10.0f);
  EXPECT_EQ(v[1], 22.0f);
  EXPECT_EQ(v[2], -30.0f);
  EXPECT_EQ(v[3], 99.0f);
}

TEST(TracksPacker, RoundsToSevenSignificantBits) {
  struct Case { double authored; float packed; };
  const Case cases[] = {
      {0.15, 0.150390625f},        // nearest of 77/512 and 76/512
      {-0.15, -0.150390625f},
      {16.25, 16.25f},             // exact
      {1.0 + 1.0 / 128, 1.0f},     // tie between 64/64 and 65/64: to even
      {1.0 + 3.0 / 128, 1.03125f}, // tie between 65/64 and 66/64: to even
      {127.5, 128.0f},             // tie rounds up into the next binade
      {0.019775390625, 0.019775390625f},
      {1.5707964, 1.578125f},       // 101/64, not 100/64
      {-0.0, -0.0f},
  };
  for (const Case& c : cases) {
    const float r = keys::roundTo7Bits(c.authored);
    EXPECT_EQ(r, c.packed) << c.authored;
    EXPECT_EQ(std::signbit(r), std::signbit(c.packed)) << c.authored;
  }
}

TEST(TracksPacker, ReportsKeysThatPackingChanged) {
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(
      "scene 0\nAC 0: 0.5; 1: 0.15\nscene 1\nAD 0: 1\nAO 0.1: 2; 3: 4\n"));
  ASSERT_EQ(show->error, nullptr);
  ASSERT_EQ(show->changedCount, 2);
  const keys::ChangedKey& a = show->changed[0];
  EXPECT_EQ(a.line, 2);
  EXPECT_EQ(a.scene, 0);
  EXPECT_EQ(a.track, 0);
  EXPECT_EQ(a.key, 1);
  EXPECT_EQ(a.authoredValue, 0.15);
  EXPECT_EQ(a.packedValue, 0.150390625f);
  const keys::ChangedKey& b = show->changed[1];
  EXPECT_EQ(b.line, 5);
  EXPECT_EQ(b.scene, 1);
  EXPECT_EQ(b.track, 1);
  EXPECT_EQ(b.key, 0);
  EXPECT_EQ(b.authoredTime, 0.1);
  EXPECT_EQ(b.packedTime, keys::roundTo7Bits(0.1));
}

// Each scene line's kind picks its pass list; the packer counts the tracks.
TEST(TracksPacker, ScenesGetTheirPassListAndTrackRange) {
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(
      "scene 0 city  # a comment\nAC 0: 0\nAD 0: 0\nscene 1 ring\nAO 0: 0\nscene 2\nAC 0: 1\n"
      "scene 3 tunnel\nAD 0: 1\nAO 0: 1\nAC 0: 0\n"));
  ASSERT_EQ(show->error, nullptr);
  ASSERT_EQ(show->sceneCount, 4);
  const int32_t passLists[] = {kCityList, kRingList, -1, kTunnelList};
  const int32_t firstTracks[] = {0, 2, 3, 4};
  const int32_t trackCounts[] = {2, 1, 1, 3};
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(show->scenePassList[s], passLists[s]) << "scene " << s;
    EXPECT_EQ(show->sceneFirstTrack[s], firstTracks[s]) << "scene " << s;
    EXPECT_EQ(show->sceneTrackCount[s], trackCounts[s]) << "scene " << s;
  }
}

TEST(TracksPacker, SharesIdenticalRunsAndOverlappingTails) {
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(
      "scene 0\n"
      "AC 0: 0; 1: 1\n"
      "AD 0: 0; 1: 1\n"   // the same run: shared
      "AO 1: 1; 2: 2\n"   // starts with the table's last key: overlaps
      "AT 0: 0\n"         // a sub-run of an earlier one
      "AP 0: 0 (ease)\n"  // different flags: a new key
      "AR 1: 1; 2: 2; 3: 3; 4: 4\n"));
  ASSERT_EQ(show->error, nullptr);
  EXPECT_EQ(show->authoredKeyCount, 12);
  EXPECT_EQ(show->keyCount, 8);
  const int32_t firsts[] = {0, 0, 1, 0, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(show->tracks[i].keys[0], firsts[i]) << "track " << i;
  // Whatever the sharing, each track still reads its own keys.
  const float expected[] = {1.0f, 1.0f, 1.5f, 0.0f, 0.0f, 1.5f};
  for (int i = 0; i < 6; ++i) {
    const Track& t = show->tracks[i];
    EXPECT_EQ(tracks::evaluateComponent(show->keys, t.keys[0], t.keys[1], 1.5f), expected[i]) << "track " << i;
  }
}

TEST(TracksPacker, AuthoringErrorsNameTheirLine) {
  struct Case { const char* text; int line; const char* what; };
  const Case cases[] = {
      {"AC 0: 0\n", 1, "before the first"},
      {"scene 1\nAC 0: 0\n", 1, "numbered"},
      {"scene 0\n\nscene 1\nAC 0: 0\n", 1, "without tracks"},
      {"scene 0\nAC 0: 0\nscene 1\n", 3, "without tracks"},
      {"scene 0\nXY 0: 0\n", 2, "track name"},
      {"scene 0\nAC 1: 0;\n 0: 1\n", 3, "sorted"},
      {"scene 0\nAC 0 0\n", 2, "':'"},
      {"scene 0\nAC 0: x\n", 2, "value"},
      {"scene 0\nAC 0: 0 (slow)\n", 2, "flag"},
      {"scene 0\nAC 0: 0 (hold\n", 3, "')'"},
      {"scene 0\nAC 0: 0 | 0: 1\n", 2, "one component"},
      {"scene 0\nposition 0: 0 | 0: 0\n", 2, "three components"},
      {"scene 0\nAC 0: 123456789012345678901\n", 2, "significant digits"},
      {"scene 0\nAC 0: 0.1234567890123456789012345678\n", 2, "significant digits"},
      {"scene 0\nAC 0.0000000000000000000000000001: 0\n", 2, "digits after the point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto show = std::make_unique<keys::PackedShow>(keys::packShow(c.text));
    ASSERT_NE(show->error, nullptr);
    EXPECT_NE(std::strstr(show->error, c.what), nullptr) << show->error;
    EXPECT_EQ(show->errorLine, c.line) << show->error;
  }
  // Limits: 64 keys per component, 16 tracks per scene.
  std::string many = "scene 0\nAC";
  for (int i = 0; i < 65; ++i) many += (i ? "; " : " ") + std::to_string(i) + ": 0";
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(many.c_str()));
  EXPECT_NE(show->error, nullptr);
  many = "scene 0\n";
  for (int i = 0; i < 17; ++i) many += "AC 0: 0\n";
  show = std::make_unique<keys::PackedShow>(keys::packShow(many.c_str()));
  ASSERT_NE(show->error, nullptr);
  EXPECT_EQ(show->errorLine, 18);
}

// The compiled tables are the packed authored text, and no authored key was
// changed by packing.
TEST(TracksShowKeys, AuthoredTextPacksExactlyIntoTheTables) {
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(showdata::authoredKeys));
  ASSERT_EQ(show->error, nullptr) << "content/keys.cpp:" << showdata::authoredKeysLine + show->errorLine - 1
                                  << ": " << show->error;
  for (int i = 0; i < show->changedCount && i < keys::kMaxChangedReports; ++i) {
    const keys::ChangedKey& c = show->changed[i];
    ADD_FAILURE() << "content/keys.cpp:" << showdata::authoredKeysLine + c.line - 1
                  << ": authored key changed by packing: scene " << c.scene
                  << " track " << c.track << " component " << c.component << " key " << c.key << ": "
                  << c.authoredTime << ": " << c.authoredValue << " became " << c.packedTime << ": "
                  << c.packedValue;
  }
  EXPECT_EQ(show->changedCount, 0);
  ASSERT_EQ(show->keyCount, showdata::keyTableSize);
  EXPECT_EQ(std::memcmp(show->keys, showdata::keyTable, sizeof(uint32_t) * show->keyCount), 0);
  ASSERT_EQ(show->trackCount, showdata::kTrackCount);
  EXPECT_EQ(std::memcmp(show->tracks, showdata::trackTable, sizeof(Track) * showdata::kTrackCount), 0);
  // 810 authored keys; sharing keeps the table near 591.
  EXPECT_EQ(show->authoredKeyCount, 810);
  EXPECT_LE(showdata::keyTableSize, 620);
}

}  // namespace
