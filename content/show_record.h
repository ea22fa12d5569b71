// show_record.h: the show and the song described in one record.
//
// Everything a reader outside the content needs to know about this show (the
// engines' sizes, the tools' reports) is a row here: the scenes with their
// starts, worlds and short names, the end beat, the instruments with names and
// roles, the programs and passes by name, the grade's animated uniforms, the
// text screen's uniform and pages, the scenes whose keys are given with the
// show, the song's sections the mix report measures, and the names the keys
// give the tracks in each world. The tables the engines play
// (content/graph.h, timeline_data.h, keys.cpp, instruments.h) are checked
// against these rows at compile time, so a row cannot drift from what plays;
// the keys are packed through the names.
#pragma once
#include <cstddef>
#include <cstdint>

#include "content/graph.h"
#include "content/song_size.h"
#include "synth/synth.h"

namespace showrecord {

// --- Scenes -------------------------------------------------------------------
// The three worlds a scene can be set in; each has its own pass list.
enum class World : int32_t { Ring, Tunnel, City };

constexpr const char* worldName(World w) {
  return w == World::Ring ? "ring" : w == World::Tunnel ? "tunnel" : "city";
}

// Offset of a world's pass list in the PassList storage.
constexpr int32_t passListOf(World w) {
  return w == World::Ring ? kRingList : w == World::Tunnel ? kTunnelList : kCityList;
}

struct Scene {
  float start;        // first beat; the scene runs to the next scene's start (or the end beat)
  World world;        // its set, and so its pass list (the scene line in content/keys.cpp names the same)
  const char* name;   // a few words on what it shows
  bool fixedKeys;     // its keys were given with the show: keep them as they are
  bool darkByDesign;  // it opens from black on purpose: the picture report does not count its dark frames
  int32_t textPage;   // page of the text screen it shows (the integer part of its text-page track), -1: none
};

// clang-format off
inline constexpr Scene kScenes[] = {
    // start  world           name                          fixed  dark   page
    {  0, World::Ring,   "towers from far out",           true,  true,  -1},
    { 22, World::Tunnel, "drift down the tube",           true,  true,  -1},
    { 60, World::Tunnel, "cross tunnel over the water",   false, false, -1},
    { 64, World::Tunnel, "under the rippling pipes",      false, false, -1},
    { 92, World::Tunnel, "black craft on the axis",       false, false, -1},
    { 96, World::City,   "along the +x street",           false, false, -1},
    {124, World::City,   "over the +x street",            false, false, -1},
    {168, World::Tunnel, "the drive opens onto light",    false, false, -1},
    {200, World::Tunnel, "mirrored pair spirals in",      false, false, -1},
    {208, World::Tunnel, "the pair from the side",        false, false, -1},
    {216, World::Tunnel, "the pair from the water",       false, false, -1},
    {224, World::Tunnel, "strobing to white",             false, false, -1},
    {232, World::City,   "high over the -z street",       false, false, -1},
    {264, World::City,   "low in the -x street",          false, false, -1},
    {296, World::City,   "crystals and the first page",   true,  false,  0},
    {312, World::City,   "the second page",               false, false,  1},
    {328, World::City,   "the third page",                false, false,  2},
    {344, World::City,   "the last page",                 false, false,  3},
    {360, World::City,   "the break, gliding",            false, false, -1},
    {391, World::City,   "the craft pair races up",       false, false, -1},
    {408, World::City,   "chasing the pair from above",   false, false, -1},
    {424, World::City,   "the pair climbs out",           false, false, -1},
    {440, World::City,   "high behind, then ahead",       false, false, -1},
    {472, World::City,   "the crafts come up the street", false, false, -1},
    {488, World::Ring,   "back at the dark towers",       false, false, -1},
    {504, World::Ring,   "the windows light up",          false, false, -1},
};
// clang-format on

inline constexpr int kSceneCount = int(sizeof kScenes / sizeof kScenes[0]);

// The show ends here: the end of the last scene.
inline constexpr float kEndBeat = 560;

// A show's scene starts followed by its end beat: the timeline's scene
// table (scene i runs from beats[i] up to beats[i + 1]).
template <size_t N>
struct SceneStarts {
  float beats[N + 1];
};

template <size_t N>
constexpr SceneStarts<N> sceneStarts(const Scene (&scenes)[N], float endBeat) {
  SceneStarts<N> s{};
  for (size_t i = 0; i < N; ++i) s.beats[i] = scenes[i].start;
  s.beats[N] = endBeat;
  return s;
}

// Whether the scenes start at 0 and follow each other up to the end beat.
template <size_t N>
constexpr bool scenesInOrder(const Scene (&scenes)[N], float endBeat) {
  const SceneStarts<N> s = sceneStarts(scenes, endBeat);
  if (s.beats[0] != 0) return false;
  for (size_t i = 0; i < N; ++i)
    if (!(s.beats[i] < s.beats[i + 1])) return false;
  return true;
}

// Scene i's start for i < kSceneCount, the end beat for i == kSceneCount.
constexpr float sceneStart(int i) { return i < kSceneCount ? kScenes[i].start : kEndBeat; }

static_assert(scenesInOrder(kScenes, kEndBeat), "the scenes start at 0 and follow each other up to the end beat");

// --- Instruments --------------------------------------------------------------
// What an instrument does in the song; every role is played by one instrument.
enum class Role : int32_t {
  Lead,       // the riff that carries the tune
  Stab,       // the chord stabs
  Pluck,      // the glass pluck's motif
  Crash,      // noise bursts: crashes and risers
  Impact,     // the falling sweep that opens a scene
  Buzz,       // the breathing drone
  Kick,
  Snare,
  ClosedHat,
  OpenHat,
  Metal,      // short metallic hits
  Swish,
  Sub,        // the sub bass
  Pad,
};

struct Instrument {
  const char* name;
  Role role;
  bool reverb;  // fed through the reverb (the wet group), else mixed dry after it
};

// Row k describes synth::InstrumentTable[k] (content/instruments.h).
// clang-format off
inline constexpr Instrument kInstruments[] = {
    {"riff",       Role::Lead,      true},
    {"stab",       Role::Stab,      true},
    {"pluck",      Role::Pluck,     true},
    {"crash",      Role::Crash,     true},
    {"impact",     Role::Impact,    true},
    {"buzz",       Role::Buzz,      true},
    {"kick",       Role::Kick,      false},
    {"snare",      Role::Snare,     false},
    {"closed hat", Role::ClosedHat, false},
    {"open hat",   Role::OpenHat,   false},
    {"metal",      Role::Metal,     false},
    {"swish",      Role::Swish,     false},
    {"sub",        Role::Sub,       false},
    {"pad",        Role::Pad,       false},
};
// clang-format on
static_assert(sizeof kInstruments / sizeof kInstruments[0] == content::kInstrumentCount,
              "kInstruments (content/show_record.h) needs one row per InstrumentTable row (content/instruments.h)");

// The instrument that plays a role.
constexpr int instrumentOf(Role role) {
  for (int k = 0; k < content::kInstrumentCount; ++k)
    if (kInstruments[k].role == role) return k;
  return -1;
}

constexpr bool everyRoleOnce() {
  for (int k = 0; k < content::kInstrumentCount; ++k)
    if (instrumentOf(kInstruments[k].role) != k) return false;
  return true;
}
static_assert(everyRoleOnce(), "each role is played by one instrument");

constexpr bool reverbAsTheSynthMixes() {
  for (int k = 0; k < content::kInstrumentCount; ++k)
    if (kInstruments[k].reverb != (k < synth::kReverbInstruments)) return false;
  return true;
}
static_assert(reverbAsTheSynthMixes(), "the synthesizer feeds the first instruments through the reverb");

// --- Song sections ------------------------------------------------------------
// Stretches of the song the mix report measures on their own, in beats
// [first, end): the two long runs of one groove, in which the level must
// change at least every 32 beats.
struct Section {
  const char* name;
  int32_t firstBeat;
  int32_t endBeat;
};

inline constexpr Section kGrooveRuns[] = {
    {"tunnel drive to the drop", 168, 296},
    {"open hats to the end", 424, 552},
};

// --- Programs and passes --------------------------------------------------------
// What each program and each pass draws, by number: the names the render
// graph declares them by (content/graph.h).
inline constexpr const auto& kProgramNames = showgraph::Tables::programNames;
inline constexpr const auto& kPassNames = showgraph::Tables::passNames;

// --- Animated uniforms the tools read ---------------------------------------------
// The grade's animated uniforms (shaders/image/grade.glsl): fade to black,
// fade to white and the vertical slide in screen heights.
inline constexpr const char* kFadeToBlackUniform = "AC";
inline constexpr const char* kFadeToWhiteUniform = "AD";
inline constexpr const char* kSlideUniform = "AO";
// The text screen's page (its integer part; 0 or less shows no screen).
inline constexpr const char* kTextPageUniform = "AQ";

// The uniform name a StringTable slot holds.
// cppcheck-suppress CastIntegerToAddressAtReturn ; the table holds texts (a false positive on the compiled graph)
constexpr const char* uniformName(int32_t slot) { return StringTable[slot]; }

constexpr int32_t slotOf(const char* name) {
  int n = 0;
  while (name[n] != 0) ++n;
  return uniformSlot(name, n);
}
inline constexpr int32_t kFadeToBlackSlot = slotOf(kFadeToBlackUniform);
inline constexpr int32_t kFadeToWhiteSlot = slotOf(kFadeToWhiteUniform);
inline constexpr int32_t kSlideSlot = slotOf(kSlideUniform);
inline constexpr int32_t kTextPageSlot = slotOf(kTextPageUniform);
static_assert(kFadeToBlackSlot >= 0 && kFadeToWhiteSlot >= 0 && kSlideSlot >= 0 && kTextPageSlot >= 0,
              "each named uniform has its StringTable slot");

// How dark the grade's fade to black makes the picture at a value of its
// uniform: the share of black mixed in, 1 - (1 - x)^2. The grade's shader
// (shaders/image/grade.glsl) mixes black in by the expression it writes after
// "mix(k,vec3(0),"; content/checks.cpp evaluates that expression from the
// shader's text when the content compiles and holds it against this curve.
constexpr float fadeToBlackShare(float x) { return 1 - (1 - x) * (1 - x); }

// --- Track names ------------------------------------------------------------------
// The names the keys (content/keys.cpp) give their tracks, per world. A track
// animates a uniform the scene's programs read, stored by its StringTable
// name (two letters), or the camera; one uniform may mean different things in
// different worlds, so each world has its own names. The key packer
// (content/timeline_data.h) maps a scene's names to the uniforms' slots.
// A name is lowercase words and digits joined by '-'.
struct TrackName {
  uint32_t worlds;     // the worlds whose scenes may use the name: bit 1 << World
  const char* name;
  int32_t slot;        // StringTable slot of the uniform it animates (the camera's: its slots)
  int32_t components;  // 3 for the camera's position and rotation, else 1
};

// A names table: a show's rows (the demo's below; a test's show may have its
// own) and its StringTable, whose texts are the uniforms' stored names.
struct TrackNames {
  const TrackName* rows;
  int32_t count;
  const char* const* strings;
};

constexpr uint32_t worldBit(World w) { return 1u << static_cast<int>(w); }
inline constexpr uint32_t kRing = worldBit(World::Ring), kTunnel = worldBit(World::Tunnel),
                          kCity = worldBit(World::City), kEveryWorld = kRing | kTunnel | kCity;

// clang-format off
inline constexpr TrackName kTrackNameRows[] = {
    // worlds      name              uniform                 what it animates
    {kEveryWorld, "position",        kStrCameraPosition, 3},  // camera position x, y, z; y is up
    {kEveryWorld, "rotation",        kStrCameraRotation, 3},  // camera pitch (up), yaw (0 looks along +z,
                                                              // positive turns towards +x), roll; radians
    {kEveryWorld, "fov",             kStrFieldOfView,    1},  // half the vertical opening angle, radians
    {kEveryWorld, "fade-to-black",   slotOf("AC"), 1},        // grade: 1 is black
    {kEveryWorld, "fade-to-white",   slotOf("AD"), 1},        // grade: a white haze, 1 is white
    {kEveryWorld, "slide",           slotOf("AO"), 1},        // grade: vertical slide, screen heights
    {kRing,       "window-glow",     slotOf("AT"), 1},        // the towers' window brightness
    {kRing,       "craft-height",    slotOf("AP"), 1},        // height of the rising crafts, 0 hides them
    {kTunnel,     "formation",       slotOf("AR"), 1},        // the crafts' formation, 0 none
    {kTunnel,     "formation-z",     slotOf("AS"), 1},        // its position along z in craft units (a
                                                              // quarter of a world unit); also its glow
    {kTunnel,     "pipe-wave",       slotOf("AH"), 1},        // the pipes' wave, frequency and height
    {kTunnel,     "lamp-flicker",    slotOf("AM"), 1},        // depth (up to 1) and speed of the flicker
    {kTunnel,     "lamp-brightness", slotOf("AK"), 1},
    {kCity,       "craft-z",         slotOf("AS"), 1},        // the craft pair's z; 0 shows the traffic instead
    {kCity,       "craft-pitch",     slotOf("AR"), 1},        // the pair's pitch, radians
    {kCity,       "craft-size",      slotOf("AP"), 1},        // the pair's size
    {kCity,       "mood",            slotOf("AT"), 1},        // above 0 fades signs, lights and windows and
                                                              // sinks the traffic; below 0 shears the buildings
    {kCity,       "sign-speed",      slotOf("AK"), 1},        // speed of the signs' pattern
    {kCity,       "crystals-page",   slotOf("AQ"), 1},        // above -1 the crystals grow; its integer part
                                                              // is the text screen's page (0 or less: none)
    {kCity,       "screen-height",   slotOf("AJ"), 1},        // the text screen's height and width
    {kCity,       "screen-jitter",   slotOf("AG"), 1},        // its rows' jitter
    {kCity,       "screen-flicker",  slotOf("AN"), 1},        // its block flicker; above 4 fades it out
    {kCity,       "screen-split",    slotOf("AI"), 1},        // its red and blue split apart
};
// clang-format on
inline constexpr TrackNames kTrackNames{kTrackNameRows, int32_t(sizeof kTrackNameRows / sizeof kTrackNameRows[0]),
                                        StringTable.data()};

constexpr bool sameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// The row that names the track of `slot` in a scene of world w, or nullptr.
constexpr const TrackName* trackNameRow(World w, int32_t slot, const TrackNames& names = kTrackNames) {
  for (int i = 0; i < names.count; ++i)
    if ((names.rows[i].worlds & worldBit(w)) != 0 && names.rows[i].slot == slot) return &names.rows[i];
  return nullptr;
}

// The name of the track of `slot` in a scene of world w, as the keys write it
// ("?" if the world has none).
constexpr const char* trackName(World w, int32_t slot, const TrackNames& names = kTrackNames) {
  const TrackName* row = trackNameRow(w, slot, names);
  return row != nullptr ? row->name : "?";
}

// Within each world a name and a uniform appear once, and names are words of
// lowercase letters and digits joined by single hyphens.
constexpr bool trackNamesWellFormed(const TrackNames& names) {
  for (int i = 0; i < names.count; ++i) {
    const TrackName& a = names.rows[i];
    if ((a.worlds & ~kEveryWorld) != 0 || a.worlds == 0 || a.slot < 0) return false;
    const char* c = a.name;
    if (!(*c >= 'a' && *c <= 'z')) return false;
    for (; *c != 0; ++c) {
      const bool word = (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9');
      if (!word && !(*c == '-' && c[1] != 0 && c[1] != '-')) return false;
    }
    for (int j = i + 1; j < names.count; ++j) {
      const TrackName& b = names.rows[j];
      if ((a.worlds & b.worlds) != 0 && (sameText(a.name, b.name) || a.slot == b.slot)) return false;
    }
  }
  return true;
}
static_assert(trackNamesWellFormed(kTrackNames), "one name per uniform and world, each a hyphenated lowercase word");

}  // namespace showrecord
