// timeline_data.h: the timeline's constant tables and the key packer.
//
// Scenes: intervals of timeline time in beats, as the show record
// (content/show_record.h) lists them. Three parallel tables give each scene
// its start (one more start, the end beat, ends the show), its pass list
// (offset into the PassList storage: 0 ring, 29 tunnel, 58 city) and its track
// range (offset of its first Track counted in 32-bit integers, ten per Track,
// and its Track count). The scenes' ranges tile the 307 Tracks in order.
//
// Keys are authored as text (content/keys.cpp) and packed at compile time by
// keys::packShow below. The authored form, one track per entry:
//
//   scene 1 tunnel                            scenes in order, 0 to 25, and the
//                                             kind (ring, tunnel, city) that
//                                             picks the scene's pass list
//   AM  14: 1 (ease); 16.25: 2 (hold, ease)   uniform name, then its keys
//   position  0: 0 | 0: 0 | 0: 0              components separated by '|'
//
// A key is `time: value` with optional flags `(ease)`, `(hold)` or
// `(hold, ease)`; keys of one component are separated by ';' and sorted by
// time. Track names are the uniform names (AC, AD, ...) and `position`,
// `rotation`, `fov` for the camera. '#' starts a comment to the end of the line.
// Values and times are rounded to the nearest 7-significant-bit float (ties to
// even); each key whose time or value changed by that is listed in the result.
// Identical runs of keys are stored once, and a run may begin in the tail of
// the previous one, so components with the same keys share table space.
#pragma once
#include <bit>
#include <cstdint>

#include "content/graph.h"
#include "content/show_record.h"
#include "player/tracks.h"

namespace showdata {

constexpr int kSceneCount = showrecord::kSceneCount;
constexpr int kTrackCount = 307;
constexpr int kMaxTracksPerScene = kTrackValueSlots;
constexpr int kIntsPerTrack = ::kIntsPerTrack;

extern const float (&sceneStarts)[kSceneCount + 1];  // the show record's starts and end beat

// The packed show, defined in keys.cpp from the authored text: each scene's
// pass-list offset (by the kind its scene line names) and its track range.
extern const int32_t* const scenePassLists;
extern const SceneTracks* const sceneTrackRanges;
extern const Track* const trackTable;    // kTrackCount records
extern const uint32_t* const keyTable;   // keyTableSize PackedKeys
extern const int32_t keyTableSize;
extern const char* const authoredKeys;   // the authored text the tables come from
extern const int32_t authoredKeysLine;   // line of content/keys.cpp holding the text's first line

}  // namespace showdata

namespace keys {

constexpr int kKeyCapacity = 1024;
constexpr int kTrackCapacity = 320;
constexpr int kSceneCapacity = 32;
constexpr int kMaxChangedReports = 32;
constexpr int kMaxKeysPerComponent = 64;

// A key whose authored time or value is not a 7-significant-bit float.
struct ChangedKey {
  int32_t line;       // line of the authored text
  int32_t scene, track, component, key;
  double authoredTime, authoredValue;
  float packedTime, packedValue;
};

struct PackedShow {
  const char* error = nullptr;  // first authoring error, or nullptr
  int32_t errorLine = 0;
  int32_t keyCount = 0;
  uint32_t keys[kKeyCapacity] = {};
  int32_t authoredKeyCount = 0;  // keys before sharing
  int32_t trackCount = 0;
  Track tracks[kTrackCapacity] = {};
  int32_t sceneCount = 0;
  int32_t sceneFirstTrack[kSceneCapacity] = {};
  int32_t sceneTrackCount[kSceneCapacity] = {};
  int32_t scenePassList[kSceneCapacity] = {};  // pass-list offset by the scene's kind, -1 if none is named
  int32_t changedCount = 0;  // may exceed kMaxChangedReports; only the first are kept
  ChangedKey changed[kMaxChangedReports] = {};
};

// Nearest float with 7 significant bits (ties to even), as a float.
constexpr float roundTo7Bits(double x) {
  uint64_t bits = std::bit_cast<uint64_t>(x);
  constexpr int kDropped = 52 - 6;  // double mantissa bits beyond the kept 6
  const uint64_t lsb = (bits >> kDropped) & 1u;
  bits += (uint64_t{1} << (kDropped - 1)) - 1u + lsb;  // a carry may step the exponent
  bits &= ~((uint64_t{1} << kDropped) - 1u);
  return static_cast<float>(std::bit_cast<double>(bits));
}

// Packs an already rounded time and value with their flags.
constexpr uint32_t packKey(float time, float value, bool hold, bool ease) {
  const uint32_t v = std::bit_cast<uint32_t>(value) & tracks::kValueMask;
  const uint32_t t = (std::bit_cast<uint32_t>(time) >> 16) & tracks::kTimeMask;
  return v | (hold ? tracks::kHoldBit : 0u) | t | (ease ? tracks::kEaseBit : 0u);
}

// StringTable slot of a track name, or -1: the camera tracks by their names
// in the key text, every other track by its uniform name in the StringTable.
constexpr int32_t slotOfName(const char* s, int n) {
  struct Entry { const char* name; int32_t slot; };
  constexpr Entry kCamera[] = {
      {"position", kStrCameraPosition}, {"rotation", kStrCameraRotation}, {"fov", kStrFieldOfView}};
  for (const Entry& e : kCamera) {
    int i = 0;
    while (i < n && e.name[i] != 0 && e.name[i] == s[i]) ++i;
    if (i == n && e.name[i] == 0) return e.slot;
  }
  return uniformSlot(s, n);
}

namespace detail {

struct Parser {
  const char* p;
  int32_t line = 1;

  constexpr void skipSpace() {
    for (;;) {
      if (*p == '\n') {
        ++line;
        ++p;
      } else if (*p == ' ' || *p == '\t' || *p == '\r') {
        ++p;
      } else if (*p == '#') {
        while (*p != 0 && *p != '\n') ++p;
      } else {
        return;
      }
    }
  }
  constexpr bool accept(char c) {
    skipSpace();
    if (*p != c) return false;
    ++p;
    return true;
  }
  static constexpr bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
  // Length of the word at the cursor (after spaces), 0 if none.
  constexpr int word() {
    skipSpace();
    int n = 0;
    while (isAlpha(p[n])) ++n;
    return n;
  }
  constexpr bool acceptWord(const char* w) {
    const int n = word();
    int i = 0;
    while (i < n && w[i] == p[i]) ++i;
    if (i != n || w[i] != 0) return false;
    p += n;
    return true;
  }
  // A decimal [-]digits[.digits], m / 10^k with m the digits as an integer.
  // Every float is a binary fraction, so for a decimal that names one exactly
  // 5^k divides m and the value (m / 5^k) * 2^-k is formed without rounding.
  // Any other decimal cannot be a float: it is rounded (possibly twice) and
  // will be reported as changed by packing in any case.
  constexpr bool number(double& out) {
    skipSpace();
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    if (!isDigit(*p) && !(*p == '.' && isDigit(p[1]))) return false;
    uint64_t mantissa = 0;
    int fraction = 0;
    bool point = false;
    for (;; ++p) {
      if (isDigit(*p)) {
        if (mantissa > (~uint64_t{0} - 9) / 10 || fraction == 27) return false;  // too many digits
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        if (point) ++fraction;
      } else if (*p == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    uint64_t five = 1;
    for (int i = 0; i < fraction; ++i) five *= 5;
    double power = 1.0;
    for (int i = 0; i < fraction; ++i) power *= 0.5;
    if (mantissa % five == 0) {
      out = static_cast<double>(mantissa / five) * power;
    } else {
      double ten = 1.0;
      for (int i = 0; i < fraction; ++i) ten *= 10.0;
      out = static_cast<double>(mantissa) / ten;
    }
    if (negative) out = -out;
    return true;
  }
};

}  // namespace detail

// Packs the authored text. On an error the result names it and its line and
// the tables are incomplete.
constexpr PackedShow packShow(const char* text) {
  PackedShow r;
  detail::Parser in{text};
  // Records the first error at the given line (default: the cursor's line).
  auto fail = [&](const char* what, int32_t line = 0) {
    if (r.error == nullptr) {
      r.error = what;
      r.errorLine = line != 0 ? line : in.line;
    }
  };

  int32_t scene = -1;
  int32_t sceneLine = 0;
  while (r.error == nullptr) {
    in.skipSpace();
    if (*in.p == 0) break;

    if (in.acceptWord("scene")) {
      if (scene >= 0 && r.sceneTrackCount[scene] == 0) return fail("a scene without tracks", sceneLine), r;
      sceneLine = in.line;
      double n = 0;
      if (!in.number(n) || n != scene + 1) return fail("scenes must be numbered 0, 1, 2, ... in order"), r;
      if (++scene >= kSceneCapacity) return fail("too many scenes"), r;
      r.sceneCount = scene + 1;
      r.sceneFirstTrack[scene] = r.trackCount;
      r.scenePassList[scene] = in.acceptWord("ring")     ? kRingList
                               : in.acceptWord("tunnel") ? kTunnelList
                               : in.acceptWord("city")   ? kCityList
                                                         : -1;
      continue;
    }

    const int n = in.word();
    const int32_t trackLine = in.line;
    const int32_t slot = slotOfName(in.p, n);
    if (slot < 0) return fail("expected `scene` or a track name"), r;
    if (scene < 0) return fail("a track before the first `scene`"), r;
    if (r.trackCount >= kTrackCapacity) return fail("too many tracks"), r;
    in.p += n;

    Track& track = r.tracks[r.trackCount];
    track.uniformSlot = slot;
    for (int c = 0;; ++c) {
      if (c == 4) return fail("more than four components"), r;
      // One component: collect and pack its keys, then share or append them.
      uint32_t run[kMaxKeysPerComponent] = {};
      int len = 0;
      do {
        double time = 0, value = 0;
        in.skipSpace();
        const int32_t keyLine = in.line;
        if (!in.number(time)) return fail("expected a key time"), r;
        if (!in.accept(':')) return fail("expected ':' after a key time"), r;
        if (!in.number(value)) return fail("expected a key value"), r;
        bool hold = false, ease = false;
        if (in.accept('(')) {
          do {
            if (in.acceptWord("hold")) hold = true;
            else if (in.acceptWord("ease")) ease = true;
            else return fail("a key flag is `hold` or `ease`"), r;
          } while (in.accept(','));
          if (!in.accept(')')) return fail("expected ')' after key flags"), r;
        }
        if (len == kMaxKeysPerComponent) return fail("more than 64 keys in one component"), r;
        const float pt = roundTo7Bits(time), pv = roundTo7Bits(value);
        if (static_cast<double>(pt) != time || static_cast<double>(pv) != value) {
          if (r.changedCount < kMaxChangedReports)
            r.changed[r.changedCount] = {keyLine, scene, r.trackCount - r.sceneFirstTrack[scene], c, len,
                                         time, value, pt, pv};
          ++r.changedCount;
        }
        if (len > 0 && tracks::keyTime(run[len - 1]) > pt) return fail("keys must be sorted by time", keyLine), r;
        run[len++] = packKey(pt, pv, hold, ease);
      } while (in.accept(';'));
      r.authoredKeyCount += len;

      // Share: an identical run already in the table, else overlap with its tail.
      int32_t first = -1;
      for (int32_t s = 0; s + len <= r.keyCount && first < 0; ++s) {
        int i = 0;
        while (i < len && r.keys[s + i] == run[i]) ++i;
        if (i == len) first = s;
      }
      if (first < 0) {
        int overlap = len - 1 < r.keyCount ? len - 1 : r.keyCount;
        for (; overlap > 0; --overlap) {
          int i = 0;
          while (i < overlap && r.keys[r.keyCount - overlap + i] == run[i]) ++i;
          if (i == overlap) break;
        }
        if (r.keyCount - overlap + len > kKeyCapacity) return fail("key table full"), r;
        first = r.keyCount - overlap;
        for (int i = overlap; i < len; ++i) r.keys[r.keyCount++] = run[i];
      }
      track.keys[2 * c] = first;
      track.keys[2 * c + 1] = len;
      track.componentCount = c + 1;
      if (!in.accept('|')) break;
    }

    const int32_t want = slot == kStrCameraPosition || slot == kStrCameraRotation ? 3 : 1;
    if (track.componentCount != want)
      return fail(want == 3 ? "position and rotation have three components" : "this track has one component",
                  trackLine),
             r;
    ++r.trackCount;
    if (++r.sceneTrackCount[scene] > showdata::kMaxTracksPerScene) return fail("more than 16 tracks in a scene", trackLine), r;
  }
  if (r.error == nullptr && scene >= 0 && r.sceneTrackCount[scene] == 0) fail("a scene without tracks", sceneLine);
  return r;
}

}  // namespace keys
