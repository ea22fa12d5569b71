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
  // fade-to-black has one component, so track 0 of this one-scene show holds exactly the authored
  // run.
  const std::string text = "scene 0 ring\nfade-to-black " + keysText + "\n";
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(text.c_str()));
  EXPECT_EQ(show->error, nullptr) << keysText << " (line " << show->errorLine << ")";
  const Track& t = show->tracks[0];
  // t.keys[0] is the run's offset into the shared key table and t.keys[1] its length, so this
  // copies out the track's own keys.
  return std::vector<uint32_t>(show->keys + t.keys[0], show->keys + t.keys[0] + t.keys[1]);
}

float at(const std::vector<uint32_t>& k, float t) {
  // The copied run starts at offset 0 and uses every key.
  return tracks::evaluateComponent(k.data(), 0, static_cast<int32_t>(k.size()), t);
}

// Each case fixes a time, value, hold and ease decoded from one 32-bit word, including a negative
// time and a negative zero time. Encoding those fields with packKey must rebuild the same word, so
// the decoder and the packer agree.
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
    // EXPECT_EQ treats -0 and 0 as equal, so the sign bit is checked on its own to keep the -0
    // time distinct.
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
    // Equality is exact because every case's numbers stay exact in float. Two traces: "linear" at
    // t=1 is 0+(1/4)*8 = 2. In the middle-ease case, the segment from 1 (ease) to 0 has v0=1,
    // d=-1, start slope 0 and end slope -1; at s=0.5 that gives 1+0.25*(-2)+0.125*1 = 0.625. The
    // duplicate-time cases show the segment after a repeated time starts at the second key: 1.5
    // lies between 10 and 20, giving 15.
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
    // Besides pinning the exact float bits, the result is checked against the Hermite polynomial
    // v0 + s*a + s^2*(3d-2a-b) + s^3*(a+b-2d) evaluated in double.
    const std::vector<uint32_t> k = componentKeys(c.keys);
    EXPECT_EQ(at(k, c.t), c.expected);
    // Still within rounding of the exact polynomial.
    const double v0 = tracks::keyValue(k[0]), d = double(tracks::keyValue(k[1])) - v0, s = c.t;
    // Each end's slope is the whole difference d for a plain key and 0 for an eased key, which
    // gives the ease forms in the edge-case test.
    const double a = tracks::keyEase(k[0]) ? 0 : d, b = tracks::keyEase(k[1]) ? 0 : d;
    const double exact = v0 + s * (a + s * ((3 * d - 2 * a - b) + s * (a + b - 2 * d)));
    // The tolerance scales with |d|, since rounding grows with the spread of the values. The first
    // case's d of about -1856 allows about 0.0019.
    EXPECT_NEAR(at(k, c.t), exact, 1e-6 * std::fabs(d));
  }
}

// lamp-flicker has one component and position has three, separated by '|'. evaluateTrack fills v
// from index 0 for the track's component count only, leaving the 99 markers. Traces: lamp-flicker
// at t=1 is (1+3)/2 = 2; position's middle component at t=2 is 20+(2/4)*4 = 22, while its
// single-key components clamp to 10 and -30.
TEST(TracksTrack, WritesOnlyItsComponents) {
  const char* text =
      "scene 0 tunnel\n"
      "lamp-flicker 0: 1; 2: 3\n"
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

// roundTo7Bits keeps seven significant bits, rounding ties to even and keeping the sign of -0. For
// example 0.15*512 = 76.8, which rounds to 77, and 77/512 = 0.150390625. Likewise 1.5707964*64 =
// 100.53, which rounds to 101, giving 1.578125.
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
      "scene 0 city\nmood 0: 0.5; 1: 0.15\nscene 1 ring\nfade-to-white 0: 1\nslide 0.1: 2; 3: 4\n"));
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

// Each scene line's world picks its pass list; the packer counts the tracks.
TEST(TracksPacker, ScenesGetTheirPassListAndTrackRange) {
  // The text after '#' on the first scene line is ignored. firstTracks are running sums of
  // trackCounts: 0, 2, 2+1, 3+1.
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(
      "scene 0 city  # a comment\nfade-to-black 0: 0\nfade-to-white 0: 0\nscene 1 ring\nslide 0: 0\n"
      "scene 2 city\nfade-to-black 0: 1\nscene 3 tunnel\nfade-to-white 0: 1\nslide 0: 1\nfade-to-black 0: 0\n"));
  ASSERT_EQ(show->error, nullptr) << show->errorText;
  ASSERT_EQ(show->sceneCount, 4);
  const int32_t passLists[] = {kCityList, kRingList, kCityList, kTunnelList};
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
      "scene 0 city\n"
      "fade-to-black 0: 0; 1: 1\n"
      "fade-to-white 0: 0; 1: 1\n"   // the same run: shared
      "slide 1: 1; 2: 2\n"           // starts with the table's last key: overlaps
      "mood 0: 0\n"                  // a sub-run of an earlier one
      "craft-size 0: 0 (ease)\n"     // different flags: a new key
      "craft-pitch 1: 1; 2: 2; 3: 3; 4: 4\n"));
  ASSERT_EQ(show->error, nullptr);
  EXPECT_EQ(show->authoredKeyCount, 12);
  // Twelve authored keys (2+2+2+1+1+4) fit in 8 table words. fade-to-black fills 0-1 and
  // fade-to-white reuses 0. slide reuses key 1 and adds 2:2 at 2. mood is key 0 alone. The eased
  // 0:0 is new at 3. craft-pitch cannot follow 1:1 and 2:2 in place, because key 3 sits after
  // them, so it takes 4-7.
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
      {"slide 0: 0\n", 1, "before the first"},
      {"scene 1 ring\nslide 0: 0\n", 1, "numbered"},
      {"scene 0 ring\n\nscene 1 ring\nslide 0: 0\n", 1, "without tracks"},
      {"scene 0 ring\nslide 0: 0\nscene 1 ring\n", 3, "without tracks"},
      {"scene 0\nslide 0: 0\n", 1, "names its world"},
      {"scene 0 desert\nslide 0: 0\n", 1, "names its world"},
      {"scene 0 ring\n: 0\n", 2, "track name"},
      {"scene 0 ring\nslide 1: 0;\n 0: 1\n", 3, "sorted"},
      {"scene 0 ring\nslide 0 0\n", 2, "':'"},
      {"scene 0 ring\nslide 0: x\n", 2, "value"},
      {"scene 0 ring\nslide 0: 0 (slow)\n", 2, "flag"},
      {"scene 0 ring\nslide 0: 0 (hold\n", 3, "')'"},
      {"scene 0 ring\nslide 0: 0 | 0: 1\n", 2, "`slide` has one component"},
      {"scene 0 ring\nposition 0: 0 | 0: 0\n", 2, "`position` has three components"},
      {"scene 0 ring\nslide 0: 123456789012345678901\n", 2, "significant digits"},
      {"scene 0 ring\nslide 0: 0.1234567890123456789012345678\n", 2, "significant digits"},
      {"scene 0 ring\nslide 0.0000000000000000000000000001: 0\n", 2, "digits after the point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto show = std::make_unique<keys::PackedShow>(keys::packShow(c.text));
    ASSERT_NE(show->error, nullptr);
    EXPECT_NE(std::strstr(show->errorText, c.what), nullptr) << show->errorText;
    EXPECT_EQ(show->errorLine, c.line) << show->errorText;
  }
  // Limits: 64 keys per component, 16 tracks per scene.
  std::string many = "scene 0 ring\nslide";
  for (int i = 0; i < 65; ++i) many += (i ? "; " : " ") + std::to_string(i) + ": 0";
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(many.c_str()));
  EXPECT_NE(show->error, nullptr);
  many = "scene 0 ring\n";
  for (int i = 0; i < 17; ++i) many += "slide 0: 0\n";
  show = std::make_unique<keys::PackedShow>(keys::packShow(many.c_str()));
  ASSERT_NE(show->error, nullptr);
  EXPECT_EQ(show->errorLine, 18);
}

// Tracks are written by the names of the scene's world. A name the world does
// not have is refused in one line naming it and the world, with the name
// meant when there is one (the uniform's name, a slip, a part of a name) and
// the world's names otherwise.
TEST(TracksPacker, UnknownTrackNamesAreRefusedWithTheWorldAndTheNameMeant) {
  const std::string ringNames =
      "position, rotation, fov, fade-to-black, fade-to-white, slide, window-glow, craft-height";
  const std::string cityNames =
      "position, rotation, fov, fade-to-black, fade-to-white, slide, craft-z, craft-pitch, craft-size, mood, "
      "sign-speed, crystals-page, screen-height, screen-jitter, screen-flicker, screen-split";
  struct Case { const char* world; const char* name; std::string reason; };
  const Case cases[] = {
      // The stored uniform names mean different things in different worlds.
      {"city", "AS", "unknown track `AS` for a city scene; tracks are written by name: in a city scene `AS` is `craft-z`"},
      {"tunnel", "AS",
       "unknown track `AS` for a tunnel scene; tracks are written by name: in a tunnel scene `AS` is `formation-z`"},
      {"ring", "AC", "unknown track `AC` for a ring scene; tracks are written by name: in a ring scene `AC` is `fade-to-black`"},
      // A uniform the world's scenes do not animate, and a name of another world.
      {"ring", "AS", "unknown track `AS` for a ring scene; its tracks are " + ringNames},
      {"city", "window-glow", "unknown track `window-glow` for a city scene (a ring track); its tracks are " + cityNames},
      {"city", "formation-z", "unknown track `formation-z` for a city scene (a tunnel track); its tracks are " + cityNames},
      // Slips and parts of one name.
      {"tunnel", "lamp-flickr", "unknown track `lamp-flickr` for a tunnel scene; did you mean `lamp-flicker`?"},
      {"ring", "fade_to_black", "unknown track `fade_to_black` for a ring scene; did you mean `fade-to-black`?"},
      {"ring", "Position", "unknown track `Position` for a ring scene; did you mean `position`?"},
      {"tunnel", "flicker", "unknown track `flicker` for a tunnel scene; did you mean `lamp-flicker`?"},
      {"city", "flicker", "unknown track `flicker` for a city scene; did you mean `screen-flicker`?"},
      // Two names hold it, or none is near: the world's names.
      {"ring", "fade", "unknown track `fade` for a ring scene; its tracks are " + ringNames},
      {"ring", "zoom", "unknown track `zoom` for a ring scene; its tracks are " + ringNames},
      {"ring", "a-name-much-longer-than-any-the-show-gives-a-track",
       "unknown track `a-name-much-longer-than-any-the-show-giv...` for a ring scene; its tracks are " + ringNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.world) + " " + c.name);
    const std::string text = std::string("scene 0 ") + c.world + "\nfov 0: 0.5\n" + c.name + " 0: 1\n";
    auto show = std::make_unique<keys::PackedShow>(keys::packShow(text.c_str()));
    ASSERT_NE(show->error, nullptr);
    EXPECT_EQ(show->errorLine, 3);
    EXPECT_EQ(std::string(show->errorText), c.reason);
  }
}

// Another show names its own tracks: the packer reads them from the table it
// is given, and the demo's names mean nothing there.
TEST(TracksPacker, AShowsOwnNamesTable) {
  using showrecord::TrackName;
  // strings has 31 entries, so slot 30 is valid. It gives each slot's stored uniform name, and
  // only slot 30's "G" is set; this is what the "`G` is `glow`" hint matches.
  constexpr int32_t kGlowSlot = 30;
  const TrackName rows[] = {{showrecord::kEveryWorld, "fov", kStrFieldOfView, 1},
                            {showrecord::kRing, "glow", kGlowSlot, 1}};
  const char* strings[31] = {};
  for (const char*& t : strings) t = "";
  strings[kGlowSlot] = "G";
  const showrecord::TrackNames names{rows, 2, strings};
  auto show = std::make_unique<keys::PackedShow>(keys::packShow("scene 0 ring\nglow 0: 2\nfov 0: 1\n", names));
  ASSERT_EQ(show->error, nullptr) << show->errorText;
  EXPECT_EQ(show->tracks[0].uniformSlot, kGlowSlot);
  EXPECT_EQ(show->tracks[1].uniformSlot, kStrFieldOfView);
  // trackName maps a world and a slot back to the authored name from the same table.
  EXPECT_STREQ(showrecord::trackName(showrecord::World::Ring, kGlowSlot, names), "glow");
  show = std::make_unique<keys::PackedShow>(keys::packShow("scene 0 ring\nslide 0: 2\n", names));
  ASSERT_NE(show->error, nullptr);
  // Only the given rows count: fov for every world and glow for ring, so the demo's own slide
  // track is unknown here.
  EXPECT_STREQ(show->errorText, "unknown track `slide` for a ring scene; its tracks are fov, glow");
  show = std::make_unique<keys::PackedShow>(keys::packShow("scene 0 city\nglow 0: 2\n", names));
  ASSERT_NE(show->error, nullptr);
  EXPECT_STREQ(show->errorText, "unknown track `glow` for a city scene (a ring track); its tracks are fov");
  show = std::make_unique<keys::PackedShow>(keys::packShow("scene 0 ring\nG 0: 2\n", names));
  ASSERT_NE(show->error, nullptr);
  EXPECT_STREQ(show->errorText,
               "unknown track `G` for a ring scene; tracks are written by name: in a ring scene `G` is `glow`");
}

// The compiled tables are the packed authored text, and no authored key was
// changed by packing.
TEST(TracksShowKeys, AuthoredTextPacksExactlyIntoTheTables) {
  // Packer lines start at 1, so the source line is authoredKeysLine + line - 1.
  auto show = std::make_unique<keys::PackedShow>(keys::packShow(showdata::authoredKeys));
  ASSERT_EQ(show->error, nullptr) << "content/keys.cpp:" << showdata::authoredKeysLine + show->errorLine - 1
                                  << ": " << show->errorText;
  // changedCount may exceed the number of stored reports, so the loop also stops at
  // kMaxChangedReports.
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
  // A byte-for-byte comparison, so the compiled tables must equal what packing produces now, word
  // for word.
  EXPECT_EQ(std::memcmp(show->keys, showdata::keyTable, sizeof(uint32_t) * show->keyCount), 0);
  ASSERT_EQ(show->trackCount, showdata::kTrackCount);
  EXPECT_EQ(std::memcmp(show->tracks, showdata::trackTable, sizeof(Track) * showdata::kTrackCount), 0);
  // 810 authored keys; sharing keeps the table near 591.
  EXPECT_EQ(show->authoredKeyCount, 810);
  // The 620 bound leaves slack above the current size but fails if key sharing stops working.
  EXPECT_LE(showdata::keyTableSize, 620);
}

}  // namespace
