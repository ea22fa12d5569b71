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
//   scene 1 tunnel                             scenes in order, 0 to 25, each
//                                              with its world (ring, tunnel,
//                                              city), which picks the scene's
//                                              pass list and its track names
//   lamp-flicker  14: 1 (ease); 16.25: 2 (hold, ease)
//                                              track name, then its keys
//   position  0: 0 | 0: 0 | 0: 0               components separated by '|'
//
// A key is `time: value` with optional flags `(ease)`, `(hold)` or
// `(hold, ease)`; keys of one component are separated by ';' and sorted by
// time. Tracks are written by the names the show record gives them in the
// scene's world (showrecord::kTrackNames: `fade-to-black`, `window-glow`,
// `craft-z`, ...); the packer stores the uniform each name animates. Only
// names are read, not the uniforms' stored two-letter names, so a key text
// means one thing in every world. An unknown name is refused with the
// scene's world and a close name or the world's names.
// '#' starts a comment to the end of the line.
// Values and times are rounded to the nearest 7-significant-bit float (ties to
// even); each key whose time or value changed by that is listed in the result.
// Identical runs of keys are stored once, and a run may begin in the tail of
// the previous one, so components with the same keys share table space.
#pragma once
#include <bit>
#include <cstddef>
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
constexpr int kMaxComponents = 4;
constexpr int kMaxNumberDigits = 19;    // significant digits: 10^19 - 1 fits 64 bits
constexpr int kMaxNumberDecimals = 27;  // digits after the point: 5^27 fits 64 bits

// A key whose authored time or value is not a 7-significant-bit float.
struct ChangedKey {
  int32_t line;       // line of the authored text
  int32_t scene, track, component, key;
  double authoredTime, authoredValue;
  float packedTime, packedValue;
};

constexpr int kErrorTextSize = 400;

struct PackedShow {
  const char* error = nullptr;  // first authoring error, or nullptr
  int32_t errorLine = 0;
  char errorText[kErrorTextSize] = {};  // the error as one line, with the name and the world it concerns
  // When the error is a fixed limit reached: the figure the text asks for
  // (at least) and the limit; 0 otherwise.
  int32_t errorFigure = 0;
  int32_t errorLimit = 0;
  int32_t keyCount = 0;
  uint32_t keys[kKeyCapacity] = {};
  int32_t authoredKeyCount = 0;  // keys before sharing
  int32_t trackCount = 0;
  Track tracks[kTrackCapacity] = {};
  int32_t sceneCount = 0;
  int32_t sceneFirstTrack[kSceneCapacity] = {};
  int32_t sceneTrackCount[kSceneCapacity] = {};
  int32_t scenePassList[kSceneCapacity] = {};  // pass-list offset of the scene's world
  showrecord::World sceneWorld[kSceneCapacity] = {};  // the world its scene line names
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

namespace detail {

struct Parser {
  const char* p;
  int32_t line = 1;
  int32_t numberDigits = 0;    // significant digits of the last number read
  int32_t numberDecimals = 0;  // and its digits after the point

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
  // Length of the word at the cursor (after spaces), 0 if none: a letter, then
  // letters, digits, '-' and '_'.
  constexpr int word() {
    skipSpace();
    if (!isAlpha(*p)) return 0;
    int n = 1;
    while (isAlpha(p[n]) || isDigit(p[n]) || p[n] == '-' || p[n] == '_') ++n;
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
  // A decimal [-]digits[.digits] of at most kMaxNumberDigits significant
  // digits and kMaxNumberDecimals digits after the point (false for a longer
  // one, with numberDigits or numberDecimals past its limit), m / 10^k with m the
  // digits as an integer.
  // Every float is a binary fraction, so for a decimal that names one exactly
  // 5^k divides m and the value (m / 5^k) * 2^-k is formed without rounding.
  // Any other decimal cannot be a float: it is rounded (possibly twice) and
  // will be reported as changed by packing in any case.
  constexpr bool number(double& out) {
    skipSpace();
    numberDigits = numberDecimals = 0;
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
        if (numberDigits > 0 || *p != '0') ++numberDigits;
        if (numberDigits <= kMaxNumberDigits) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        if (point) ++fraction;
      } else if (*p == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    numberDecimals = fraction;
    if (numberDigits > kMaxNumberDigits || fraction > kMaxNumberDecimals) return false;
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

// One line of text in a fixed buffer; what does not fit is cut.
struct Line {
  char* out;
  int size;
  int n = 0;
  constexpr Line& add(const char* s, int len = -1) {
    for (int i = 0; (len < 0 ? s[i] != 0 : i < len) && n < size - 1; ++i) out[n++] = s[i];
    out[n] = 0;
    return *this;
  }
};

constexpr bool equal(const char* a, int n, const char* b) {
  int i = 0;
  while (i < n && b[i] != 0 && a[i] == b[i]) ++i;
  return i == n && b[i] == 0;
}

constexpr int length(const char* s) {
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Edit distance (insertions, deletions, substitutions) of the n characters at
// a and the text b, or 99 when either is longer than 40 characters.
constexpr int editDistance(const char* a, int n, const char* b) {
  constexpr int kMax = 40;
  const int m = length(b);
  if (n > kMax || m > kMax) return 99;
  int row[kMax + 1] = {};
  for (int j = 0; j <= m; ++j) row[j] = j;
  for (int i = 1; i <= n; ++i) {
    int diagonal = row[0];
    row[0] = i;
    for (int j = 1; j <= m; ++j) {
      const int above = row[j];
      const int replace = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = replace < above + 1 ? replace : above + 1;
      if (row[j - 1] + 1 < row[j]) row[j] = row[j - 1] + 1;
      diagonal = above;
    }
  }
  return row[m];
}

// Whether the n characters at a occur in b.
constexpr bool contains(const char* b, const char* a, int n) {
  for (int i = 0; b[i] != 0; ++i) {
    int k = 0;
    while (k < n && b[i + k] != 0 && b[i + k] == a[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// The reason an unknown track name is refused, written into `out`: the name,
// the scene's world, and the name meant (the one whose uniform it is, or the
// only close one) or else the world's names.
constexpr void unknownName(char* out, int size, const char* s, int n, showrecord::World world,
                           const showrecord::TrackNames& names) {
  using showrecord::TrackName;
  const uint32_t bit = showrecord::worldBit(world);
  Line line{out, size};
  line.add("unknown track `").add(s, n < 40 ? n : 40).add(n < 40 ? "`" : "...`").add(" for a ");
  line.add(showrecord::worldName(world)).add(" scene");
  // A name of another world.
  for (int i = 0; i < names.count; ++i)
    if ((names.rows[i].worlds & bit) == 0 && equal(s, n, names.rows[i].name)) {
      for (int w = 0; w < 3; ++w)
        if ((names.rows[i].worlds & showrecord::worldBit(showrecord::World(w))) != 0) {
          line.add(" (a ").add(showrecord::worldName(showrecord::World(w))).add(" track)");
          break;
        }
      break;
    }
  // The stored uniform name of one of this world's tracks.
  const TrackName* meant = nullptr;
  for (int i = 0; i < names.count; ++i)
    if ((names.rows[i].worlds & bit) != 0 && equal(s, n, names.strings[names.rows[i].slot])) meant = &names.rows[i];
  if (meant != nullptr) {
    line.add("; tracks are written by name: in a ").add(showrecord::worldName(world)).add(" scene `");
    line.add(s, n).add("` is `").add(meant->name).add("`");
    return;
  }
  // The only name of this world within two edits, or the only one holding the text.
  int close = 0, holding = 0;
  const TrackName* nearest = nullptr;
  const TrackName* holder = nullptr;
  for (int i = 0; i < names.count; ++i) {
    const TrackName& row = names.rows[i];
    if ((row.worlds & bit) == 0) continue;
    if (editDistance(s, n, row.name) <= 2) ++close, nearest = &row;
    if (n >= 3 && contains(row.name, s, n)) ++holding, holder = &row;
  }
  meant = close == 1 ? nearest : close == 0 && holding == 1 ? holder : nullptr;
  if (meant != nullptr) {
    line.add("; did you mean `").add(meant->name).add("`?");
    return;
  }
  line.add("; its tracks are ");
  bool first = true;
  for (int i = 0; i < names.count; ++i)
    if ((names.rows[i].worlds & bit) != 0) {
      line.add(first ? "" : ", ").add(names.rows[i].name);
      first = false;
    }
}

}  // namespace detail

// Packs the authored text. On an error the result names it and its line and
// the tables are incomplete. Track names are looked up in `names`: the show
// record's, or a test show's own.
constexpr PackedShow packShow(const char* text, const showrecord::TrackNames& names = showrecord::kTrackNames) {
  PackedShow r;
  detail::Parser in{text};
  // Records the first error at the given line (default: the cursor's line),
  // with the figure and the limit when a fixed limit is reached.
  auto fail = [&](const char* what, int32_t line = 0, int32_t figure = 0, int32_t limit = 0) {
    if (r.error == nullptr) {
      r.error = what;
      r.errorLine = line != 0 ? line : in.line;
      if (r.errorText[0] == 0) detail::Line{r.errorText, kErrorTextSize}.add(what);
      r.errorFigure = figure;
      r.errorLimit = limit;
    }
  };
  // A number that could not be read: too long, or not a number at all.
  auto failNumber = [&](const char* what) {
    if (in.numberDigits > kMaxNumberDigits)
      return fail("too many significant digits in a number", 0, in.numberDigits, kMaxNumberDigits);
    if (in.numberDecimals > kMaxNumberDecimals)
      return fail("too many digits after the point in a number", 0, in.numberDecimals, kMaxNumberDecimals);
    fail(what);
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
      if (!in.number(n)) return failNumber("scenes must be numbered 0, 1, 2, ... in order"), r;
      if (n != scene + 1) return fail("scenes must be numbered 0, 1, 2, ... in order"), r;
      if (++scene >= kSceneCapacity) return fail("too many scenes", 0, scene + 1, kSceneCapacity), r;
      r.sceneCount = scene + 1;
      r.sceneFirstTrack[scene] = r.trackCount;
      r.scenePassList[scene] = -1;
      for (int w = 0; w < 3; ++w) {
        const showrecord::World world = static_cast<showrecord::World>(w);
        if (!in.acceptWord(showrecord::worldName(world))) continue;
        r.sceneWorld[scene] = world;
        r.scenePassList[scene] = showrecord::passListOf(world);
        break;
      }
      if (r.scenePassList[scene] < 0) return fail("a scene line names its world: ring, tunnel or city", sceneLine), r;
      continue;
    }

    const int n = in.word();
    const int32_t trackLine = in.line;
    if (n == 0) return fail("expected `scene` or a track name"), r;
    if (scene < 0) return fail("a track before the first `scene`"), r;
    const showrecord::World world = r.sceneWorld[scene];
    // Found by index: a null test on a pointer into the table is not a
    // constant expression under the sanitizers' builds.
    int row = -1;
    for (int i = 0; i < names.count && row < 0; ++i)
      if ((names.rows[i].worlds & showrecord::worldBit(world)) != 0 && detail::equal(in.p, n, names.rows[i].name))
        row = i;
    if (row < 0) {
      detail::unknownName(r.errorText, kErrorTextSize, in.p, n, world, names);
      return fail("unknown track name"), r;
    }
    const showrecord::TrackName* name = &names.rows[row];
    if (r.trackCount >= kTrackCapacity) return fail("too many tracks", 0, r.trackCount + 1, kTrackCapacity), r;
    in.p += n;

    Track& track = r.tracks[r.trackCount];
    track.uniformSlot = name->slot;
    for (int c = 0;; ++c) {
      if (c == kMaxComponents) return fail("too many components in a track", 0, c + 1, kMaxComponents), r;
      // One component: collect and pack its keys, then share or append them.
      uint32_t run[kMaxKeysPerComponent] = {};
      int len = 0;
      do {
        double time = 0, value = 0;
        in.skipSpace();
        const int32_t keyLine = in.line;
        if (!in.number(time)) return failNumber("expected a key time"), r;
        if (!in.accept(':')) return fail("expected ':' after a key time"), r;
        if (!in.number(value)) return failNumber("expected a key value"), r;
        bool hold = false, ease = false;
        if (in.accept('(')) {
          do {
            if (in.acceptWord("hold")) hold = true;
            else if (in.acceptWord("ease")) ease = true;
            else return fail("a key flag is `hold` or `ease`"), r;
          } while (in.accept(','));
          if (!in.accept(')')) return fail("expected ')' after key flags"), r;
        }
        if (len == kMaxKeysPerComponent)
          return fail("too many keys in one component", keyLine, len + 1, kMaxKeysPerComponent), r;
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
        if (r.keyCount - overlap + len > kKeyCapacity)
          return fail("too many keys for the key table", trackLine, r.keyCount - overlap + len, kKeyCapacity), r;
        first = r.keyCount - overlap;
        for (int i = overlap; i < len; ++i) r.keys[r.keyCount++] = run[i];
      }
      track.keys[2 * c] = first;
      track.keys[2 * c + 1] = len;
      track.componentCount = c + 1;
      if (!in.accept('|')) break;
    }

    if (track.componentCount != name->components) {
      detail::Line{r.errorText, kErrorTextSize}
          .add("`").add(name->name).add(name->components == 3 ? "` has three components" : "` has one component");
      return fail(name->components == 3 ? "the track has three components" : "the track has one component", trackLine), r;
    }
    ++r.trackCount;
    if (++r.sceneTrackCount[scene] > showdata::kMaxTracksPerScene)
      return fail("too many tracks in a scene", trackLine, r.sceneTrackCount[scene], showdata::kMaxTracksPerScene), r;
  }
  if (r.error == nullptr && scene >= 0 && r.sceneTrackCount[scene] == 0) fail("a scene without tracks", sceneLine);
  return r;
}

// The first scene whose scene line names another world than its row in
// `scenes` (the show's record) gives it, or the first scene one of them lacks;
// -1 when the packed show and the rows agree.
template <size_t N>
constexpr int sceneWorldMismatch(const PackedShow& packed, const showrecord::Scene (&scenes)[N]) {
  const int n = static_cast<int>(N);
  for (int s = 0; s < n && s < packed.sceneCount; ++s)
    if (packed.sceneWorld[s] != scenes[s].world) return s;
  return packed.sceneCount == n ? -1 : (packed.sceneCount < n ? packed.sceneCount : n);
}

// What the timeline reads of each scene: its track range as the packer
// placed it and the pass list of its world.
template <size_t N>
struct SceneTables {
  SceneTracks tracks[N];
  int32_t passLists[N];
};

// The tables of a show's N scenes, their pass lists by world from
// `passListOf` (showrecord::passListOf for the demo's render graph).
template <size_t N, typename PassListOf>
constexpr SceneTables<N> sceneTables(const PackedShow& packed, PassListOf passListOf) {
  SceneTables<N> t{};
  for (size_t s = 0; s < N && static_cast<int>(s) < packed.sceneCount; ++s) {
    t.tracks[s] = {packed.sceneFirstTrack[s] * kIntsPerTrack, packed.sceneTrackCount[s]};
    t.passLists[s] = passListOf(packed.sceneWorld[s]);
  }
  return t;
}

}  // namespace keys
