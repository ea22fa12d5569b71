// composition.cpp: the score of the song, composed against the show's scenes.
//
// Time is written in beats (8 ticks; 175 beats per minute) and converted to
// ticks by at(). Pitches are written as note names (pitch 57 is A4, 440 Hz)
// and turned into each instrument's pitch slots by looking them up in its
// pitch list, so a note the instrument cannot play is an error, not a
// silent wrong note. Octaves count from C0 = pitch 0.
//
// The instruments, as their records make them sound:
//   0  bright pluck, ~90 ms, A C D E: the closing riff (reverb)
//   1  noisy chord stab, a band of partials around each pitch (reverb)
//   2  glassy pluck, ~200 ms, F# major pentatonic over three octaves (reverb)
//   3  one-beat noise burst, three colours: crashes and risers (reverb)
//   4  64-tick falling noise sweep: the scene impacts (reverb)
//   5  buzzing C3 that swells for a second and stops dead at its event's end
//   6  kick, 7 snare, 8 closed hat, 9 half-beat open hat (all dry)
//   10 short metallic hit on A B C, 11 soft swish with a slow attack (dry)
//   12 sub bass, three lanes sounding one chord voicing per event (dry)
//   13 bright organ pad with a one-second release, three lanes (dry)
//
// Form (scene starts in beats in brackets):
//   [0]    ring: one stab wakes the room, a second answers with a third voice.
//   [22]   tunnel: the buzz starts breathing on the off-beats; the stab chord
//          grows to six voices, moving D#m - C# - B9 - F# - C#.
//   [60]   first noise crash, the buzz swelling into it and into [64]: the
//          second tunnel pass, fuller stabs.
//   [92]   crash; [96] city: the glass pluck states its motif over soft pads.
//   [124]  echoes of the motif; the pad's middle voice joins at 128; [152]
//          the run-up: the pads fall back, the hats creep in from a whisper
//          and noise bursts open from dark to bright, quickening into
//          [165.5] the kick pickup.
//   [168]  tunnel drive, the loudest downbeat so far: kick, snare, bass, the
//          brightest crash and the full pad; a 32-beat cycle D#m - B - F# - C#.
//          Kick and bass take turns with two patterns (A B B A in the first
//          32 beats, then each 16 beats its own order, and bass fills), and
//          the hats change every 32: off-beat eighths here,
//   [200]  four 8-beat scenes, one chord each, the swish on the off-beats;
//          hats in 3-3-2 accents, a drop-out at 216.
//   [232]  city: the pluck motif returns over the groove; busy hats, a
//          drop-out at 248; [264] the hat accent moves onto the beat and the
//          motif's answer comes before its call.
//   [288]  two-bar break with a noise riser, a snare roll and two kicks into
//          [296] the drop: four 16-beat scenes, each opened by the impact
//          sweep, metal hits join; the third page (328) thins the hats, swaps
//          the kick's patterns and gives the bass fills.
//   [360]  break: drums out, the level drops; short bass notes and soft pads
//          walk B - G#m - B9 - C# under the pluck's murmur; a snare fill on
//          [391] leads into
//   [392]  the turn to F# minor: the riff over F#m - Bm - A - C#, a kick per
//          bar, held bass and fuller pads, soft hats; the groove at [408],
//          a kick and snare fill into open hats at [424]; 424-472 stays
//          lighter (kick drop-outs, soft hats); [456] half-time snare under busy hats; [472] the band back
//          at full strength, [488] 3-3-2 hats.
//   [488]  ring again; [504] last impact, after a kick and snare fill; the
//          last cycle comes home to F#m; [520] the lift: the band thins, the
//          hats rise from a whisper and a snare roll runs into [528] the
//          loudest bars of the song, the riff on top, the kick driving in
//          dotted eighths; [544] the band steps down (half time, falling
//          kicks, soft hats) under the pads; the lanes end at 552, a lone
//          snare answers at 558,
//          and the pads' release and the reverb of riff, pluck and stabs
//          carry the last scene to 560.
#include "content/composition.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "content/instruments.h"
#include "synth/synth.h"

namespace score {

namespace {

// An authoring error. The whole score is composed at compile time, where a
// call of this (not constexpr) function stops the build: the compiler names
// the line of the composition that made the error and the message. Tools and
// tests that compose at run time get a std::logic_error.
[[noreturn]] void authoringError(const char* what) { throw std::logic_error(what); }

constexpr int kTicksPerBeat = 8;

// Beat (a multiple of 1/8) to ticks.
constexpr int at(double beat) { return static_cast<int>(beat * kTicksPerBeat + 0.5); }

// Whether a beat time falls on a whole beat.
constexpr bool isOnBeat(double beat) { return beat == static_cast<double>(static_cast<long long>(beat)); }

// Note names: pitch = 12 * octave + pitch class (C0 = 0, A4 = 57).
enum PitchClass { C = 0, Cs = 1, D = 2, Ds = 3, E = 4, F = 5, Fs = 6, G = 7, Gs = 8, A = 9, As = 10, B = 11 };
constexpr int n(PitchClass pc, int octave) { return 12 * octave + pc; }

// The pitches of an instrument, in slot order.
constexpr std::vector<int> pitchesOf(int instrument) {
  PitchListReader reader{synth::PitchLists};
  std::vector<int> pitches;
  for (int k = 0; k <= instrument; ++k) {
    reader.sum = 0;
    pitches.clear();
    for (int pitch = 0; reader.next(pitch);) pitches.push_back(pitch);
  }
  return pitches;
}

constexpr int slotOf(int instrument, int pitch) {
  PitchListReader reader{synth::PitchLists};
  for (int k = 0; k < instrument; ++k) {  // past the lists before the instrument's
    reader.sum = 0;
    for (int p = 0; reader.next(p);) {
    }
  }
  reader.sum = 0;
  for (int slot = 0, p = 0; reader.next(p); ++slot)
    if (p == pitch) return slot;
  authoringError("the instrument has no such pitch");
}

// Collects one lane's notes and rests at absolute ticks. Palette entries are
// made on first use of a (pitch, velocity) pair, in order of use, unless the
// palette is given up front. finish() turns the events into durations: the
// opening rest sets the first event's tick, the last event gets 0 ticks.
class LaneWriter {
 public:
  constexpr LaneWriter(int instrument, int fixedLength) : lane_{instrument, fixedLength, {}, {}} {}

  constexpr void setPalette(std::vector<PaletteEntry> palette) { lane_.palette = std::move(palette); }

  constexpr int entryFor(int pitch, int velocity) {
    const PaletteEntry wanted{slotOf(lane_.instrument, pitch), velocity};
    for (size_t i = 0; i < lane_.palette.size(); ++i)
      if (lane_.palette[i].slot == wanted.slot && lane_.palette[i].velocity == wanted.velocity)
        return static_cast<int>(i) + 1;
    lane_.palette.push_back(wanted);
    return static_cast<int>(lane_.palette.size());
  }

  constexpr void play(int tick, int pitch, int velocity) { put(tick, entryFor(pitch, velocity)); }
  constexpr void playEntry(int tick, int entry) { put(tick, entry); }
  constexpr void rest(int tick) { put(tick, 0); }
  constexpr bool has(int tick) const {
    for (const auto& [t, entry] : events_)
      if (t == tick) return true;
    return false;
  }

  // Ends the lane at lastTick: on the note already placed there, or else on
  // a rest.
  constexpr Lane finish(int lastTick) {
    if (!events_.empty() && events_.back().first > lastTick) authoringError("an event after the lane's end");
    if (!has(lastTick)) rest(lastTick);
    lane_.events.clear();
    lane_.events.push_back({events_.begin()->first, 0});
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      auto next = std::next(it);
      lane_.events.push_back({next == events_.end() ? 0 : next->first - it->first, it->second});
    }
    return lane_;
  }

 private:
  // Inserts in tick order.
  constexpr void put(int tick, int entry) {
    if (tick <= 0) authoringError("an event at or before tick 0");
    auto it = events_.end();
    while (it != events_.begin() && std::prev(it)->first >= tick) --it;
    if (it != events_.end() && it->first == tick) authoringError("two events at one tick");
    events_.insert(it, {tick, entry});
  }

  Lane lane_;
  std::vector<std::pair<int, int>> events_;  // (tick, palette entry or 0 for a rest), by tick
};

// ---------------------------------------------------------------------------
// Harmony: one chord per span, shared by every pitched instrument.

enum class Chord { DsMinor, BMajor, FsMajor, CsMajor, GsMinor, FsMinor, BMinor, AMajor };

struct ChordSpan {
  double beat;  // start of the span
  Chord chord;
};

constexpr std::vector<ChordSpan> harmony() {
  return [] {
    std::vector<ChordSpan> s = {
        // Intro and tunnel: the stab chords alone (no bass yet).
        {0, Chord::DsMinor}, {30, Chord::CsMajor}, {38, Chord::BMajor}, {46, Chord::FsMajor},
        {54, Chord::CsMajor}, {64, Chord::DsMinor}, {72, Chord::BMajor}, {80, Chord::FsMajor},
        {88, Chord::CsMajor},
    };
    // City, drive and drop: the cycle D#m - B - F# - C#, eight beats each.
    // 160-168 stays on C# as the dominant that the drive resolves.
    const Chord cycle[] = {Chord::DsMinor, Chord::BMajor, Chord::FsMajor, Chord::CsMajor};
    for (int b = 96; b < 160; b += 8) s.push_back({double(b), cycle[(b - 96) / 8 % 4]});
    for (int b = 168; b < 360; b += 8) s.push_back({double(b), cycle[(b - 168) / 8 % 4]});
    // Break: B - G#m - B (with the A of its ninth chord) - C#.
    s.push_back({360, Chord::BMajor});
    s.push_back({368, Chord::GsMinor});
    s.push_back({376, Chord::BMajor});
    s.push_back({384, Chord::CsMajor});
    // The riff section turns to F# minor: F#m - Bm - A - C#, and the last
    // cycle comes home to F#m.
    const Chord minorCycle[] = {Chord::FsMinor, Chord::BMinor, Chord::AMajor, Chord::CsMajor};
    for (int b = 392; b < 520; b += 8) s.push_back({double(b), minorCycle[(b - 392) / 8 % 4]});
    s.push_back({520, Chord::FsMinor});
    s.push_back({528, Chord::BMinor});
    s.push_back({536, Chord::CsMajor});
    s.push_back({544, Chord::FsMinor});
    return s;
  }();
}

// The spans, kept in an array so every lookup reads them without building them again.
struct Harmony {
  ChordSpan spans[128]{};
  int count = 0;
};
constexpr Harmony kHarmony = [] {
  Harmony h;
  for (const ChordSpan& span : harmony()) h.spans[h.count++] = span;
  return h;
}();

constexpr Chord chordAt(double beat) {
  Chord chord = Chord::DsMinor;
  for (int i = 0; i < kHarmony.count; ++i)
    if (kHarmony.spans[i].beat <= beat) chord = kHarmony.spans[i].chord;
  return chord;
}

// ---------------------------------------------------------------------------
// Instrument 0: the riff. Its palette and first figure are fixed: entries 1-3
// are A4, C5, D5 at full velocity, entries 4-11 are E5 at velocities 1 to 8.
// The 64-tick figure E A D A D is played twenty times from beat 392 to 552.

constexpr Lane riffLane() {
  LaneWriter w(0, 0);
  std::vector<PaletteEntry> palette = {{0, 8}, {1, 8}, {2, 8}};
  for (int v = 1; v <= 8; ++v) palette.push_back({3, v});
  w.setPalette(palette);
  constexpr int kA = 1, kC = 2, kD = 3;
  auto e5 = [](int velocity) { return 3 + velocity; };  // entry of E5 at a velocity
  for (int figure = 0; figure < 20; ++figure) {
    const double beat = 392 + 8 * figure;
    const int t = at(beat);
    // The opening E is the hook: full every time, one step softer on the
    // last impact (504), whose sweep carries the downbeat, and on the last
    // figure.
    const int accent = figure == 14 || figure == 19 ? 7 : 8;
    w.playEntry(t, e5(accent));
    w.playEntry(t + 16, kA);
    w.playEntry(t + 20, kD);
    // Over the A chord the fourth note bends down to C, the blue third.
    w.playEntry(t + 24, chordAt(beat) == Chord::AMajor && figure != 0 ? kC : kA);
    w.playEntry(t + 32, kD);
    // One breath before the last impact: the figure stops half way.
    if (beat == 496) w.rest(t + 48);
  }
  return w.finish(at(552));
}

// ---------------------------------------------------------------------------
// Instrument 1: chord stabs in six lanes. Each stab sounds one tick and rings
// out in the reverb, so a few stabs make a slowly moving chord wash. Lane 1
// is the top voice and runs through the whole song, marking sections; lanes
// 2-6 fill the chord in the intro.

// Six voices per chord, top down.
constexpr std::array<int, 6> stabVoicing(Chord chord) {
  switch (chord) {
    case Chord::DsMinor: return {n(As, 6), n(Fs, 6), n(Ds, 6), n(As, 5), n(Fs, 5), n(Ds, 5)};
    case Chord::CsMajor: return {n(Gs, 6), n(Fs, 6), n(Cs, 6), n(Gs, 5), n(Fs, 5), n(Ds, 5)};
    case Chord::BMajor: return {n(A, 6), n(Fs, 6), n(Ds, 6), n(Cs, 6), n(Fs, 5), n(Ds, 5)};  // B9 without root
    case Chord::FsMajor: return {n(Cs, 7), n(As, 6), n(Fs, 6), n(Cs, 6), n(As, 5), n(Fs, 5)};
    case Chord::GsMinor: return {n(Ds, 7), n(Gs, 6), n(Ds, 6), n(As, 5), n(Gs, 5), n(Ds, 5)};
    case Chord::FsMinor: return {n(A, 6), n(Fs, 6), n(Cs, 6), n(Gs, 5), n(Fs, 5), n(Fs, 5)};
    case Chord::BMinor: return {n(Fs, 7), n(Cs, 7), n(Fs, 6), n(Cs, 6), n(Fs, 5), n(Fs, 5)};
    case Chord::AMajor: return {n(Cs, 7), n(A, 6), n(Fs, 6), n(Cs, 6), n(Gs, 5), n(Fs, 5)};
  }
  return {};
}

struct Stab {
  double beat;
  int velocity;
  int pitch = 0;  // 0: the lane's voice of the chord
};

// The inner voices (lanes 2-6) as played: the loud steps about 1 dB up,
// every step still its own, so the intro's chord carries under the top voice
// yet stays under the drive that follows.
constexpr int fuller(int written) {
  constexpr int kPlayed[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
  return kPlayed[written];
}

constexpr std::vector<Lane> stabLanes() {
  // Per lane: stab times (beats) and velocities. The lower lanes follow the
  // upper ones by half a beat or a tick, a slow strum. The intro grows from a
  // whisper; in the drop lane 1 marks every chord change, loudest on the
  // impacts; in the break its chords are soft, so the drums return into a
  // quiet room.
  const std::vector<std::vector<Stab>> lanes = {
      {{4, 2}, {18, 3}, {30, 5}, {38, 6}, {46, 5}, {54, 5}, {64, 7}, {72, 6}, {80, 7}, {88, 8},
       {96, 7}, {110, 6}, {124, 4}, {136, 6}, {150, 5}, {160, 4}, {168, 8}, {200, 8}, {232, 7},
       {264, 7}, {288, 6}, {296, 6}, {304, 6}, {312, 6}, {320, 6}, {328, 6}, {336, 6}, {344, 5},
       {352, 7}, {360, 5}, {368, 4}, {376, 5}, {384, 4}, {391, 3}, {440, 5}, {504, 6}, {518, 4},
       {544, 8}},
      // Lane 2 is a slow counter-line inside the chord.
      {{11, 3, n(Fs, 6)}, {15, 3, n(As, 5)}, {18, 4, n(Cs, 6)}, {22, 4, n(Ds, 6)}, {25, 5, n(Fs, 6)},
       {29, 5, n(As, 5)}, {32, 5, n(Gs, 5)}, {38, 6, n(Fs, 6)}, {44, 5, n(Ds, 6)}, {50, 6, n(As, 5)},
       {54, 7, n(Gs, 6)}, {60, 7, n(Fs, 6)}, {64, 8, n(Fs, 6)}, {70, 6, n(Ds, 6)}, {76, 7, n(Cs, 6)},
       {82, 7, n(As, 6)}, {92, 8, n(Gs, 6)}, {100, 7, n(Fs, 6)}, {112, 8, n(As, 6)}, {124, 7, n(Gs, 6)},
       {133, 5, n(Ds, 6)}},
      {{11.5, 3}, {22.5, 4}, {32.5, 5}, {44.5, 5}, {54.5, 6}, {64.5, 6}, {76.5, 7}, {82.5, 7},
       {92.5, 8}, {104.5, 6}, {118.5, 7}, {133.125, 5}},
      {{25, 4}, {29, 4}, {32, 4}, {38, 4}, {46, 4}, {50, 4}, {60, 4}, {64, 4}, {76, 4}, {84, 4}},
      {{25, 4}, {38, 4}, {53.5, 4}, {82.125, 4}},
      {{38, 4}, {53, 4}, {82, 4}},
  };
  std::vector<Lane> result;
  for (size_t l = 0; l < lanes.size(); ++l) {
    LaneWriter w(1, 1);
    for (const Stab& s : lanes[l])
      w.play(at(s.beat), s.pitch ? s.pitch : stabVoicing(chordAt(s.beat))[l],
             l == 0 ? s.velocity : fuller(s.velocity));
    result.push_back(w.finish(at(lanes[l].back().beat)));
  }
  return result;
}

// ---------------------------------------------------------------------------
// Instrument 2: the glass pluck. Its pitches are the F# major pentatonic from
// F#4 to A#6, so a motif is written as steps along that scale from the
// chord's top note and sequenced down the progression. In the F# minor
// section A# and D# would clash, so the steps land on F#, G# and C# only.

// Pitch slot of the chord's top note for the motif.
constexpr int pluckTop(Chord chord) {
  switch (chord) {
    case Chord::DsMinor: return slotOf(2, n(Ds, 6));
    case Chord::BMajor: return slotOf(2, n(Ds, 6));
    case Chord::FsMajor: return slotOf(2, n(Fs, 6));
    case Chord::CsMajor: return slotOf(2, n(Cs, 6));
    case Chord::GsMinor: return slotOf(2, n(Ds, 6));
    case Chord::FsMinor: return slotOf(2, n(Fs, 6));
    case Chord::BMinor: return slotOf(2, n(Cs, 6));
    case Chord::AMajor: return slotOf(2, n(Cs, 6));
  }
  return 0;
}

// Beat of the turn to F# minor, where the riff comes in.
constexpr double kMinorTurnBeat = 392;

constexpr bool isMinorTurn(Chord chord) {
  return chord == Chord::FsMinor || chord == Chord::BMinor || chord == Chord::AMajor;
}

struct MotifNote {
  double beat;   // offset in the 8-beat window
  int step;      // pentatonic steps from the chord's top note
  int velocity;
};

// Call: a falling three-note cell in tresillo, answered a step lower.
constexpr MotifNote kCall[] = {{0, 0, 7}, {0.75, -1, 5}, {1.5, -2, 5}, {3, -1, 5},
                               {4, 1, 7}, {4.75, 0, 5}, {5.5, -1, 3}};
// Answer: reaches up, then settles two steps down.
constexpr MotifNote kAnswer[] = {{0, 1, 7}, {0.75, 0, 5}, {1.5, -1, 5}, {2.5, -2, 5},
                                 {4, -2, 7}, {6, -3, 3}};
// Echo: the first cell only, for sparse sections.
constexpr MotifNote kEcho[] = {{0, 0, 6}, {0.75, -1, 5}, {1.5, -2, 3}};
// Softer echo, under the riff, and the last one, its first note softer still.
// Both start half a beat late, off the kick's downbeats (together they peak).
constexpr MotifNote kFarEcho[] = {{0.5, 0, 5}, {1.25, -1, 5}, {2, -2, 3}};
constexpr MotifNote kLastEcho[] = {{0.5, 0, 4}, {1.25, -1, 5}, {2, -2, 3}};
// Rise: four eighths climbing into the drive.
constexpr MotifNote kRise[] = {{6, 0, 5}, {6.5, 1, 5}, {7, 2, 5}, {7.5, 3, 7}};

// The break's strengths: the accents 7 and 6 at 5 and 4, the rest at 3, so
// the motif stays a murmur over the pads and the drums' return lands.
constexpr int breakVelocity(int written) { return written >= 7 ? 5 : written == 6 ? 4 : 3; }

constexpr void playMotif(LaneWriter& w, double window, std::span<const MotifNote> motif, bool hushed = false) {
  const std::vector<int> pitches = pitchesOf(2);
  for (const MotifNote& m : motif) {
    const double beat = window + m.beat;
    // The scale the steps walk along: the whole pentatonic, or from the turn
    // to F# minor on only F#, G# and C#.
    std::vector<int> scale;
    for (int slot = 0; slot < static_cast<int>(pitches.size()); ++slot) {
      const int pc = pitches[slot] % 12;
      if (beat < kMinorTurnBeat || pc == Fs || pc == Gs || pc == Cs) scale.push_back(slot);
    }
    const int top = pluckTop(chordAt(beat));
    int index = 0;
    while (scale[index] < top) ++index;
    index = std::clamp(index + m.step, 0, static_cast<int>(scale.size()) - 1);
    w.play(at(beat), pitches[scale[index]], hushed ? breakVelocity(m.velocity) : m.velocity);
  }
}

constexpr Lane pluckLane() {
  LaneWriter w(2, 0);
  // City: call and answer over the first cycle, echoes while the hats enter,
  // then the rise into the drive.
  playMotif(w, 96, kCall);
  playMotif(w, 104, kAnswer);
  playMotif(w, 112, kCall);
  playMotif(w, 120, kAnswer);
  for (int b = 128; b < 160; b += 8) playMotif(w, b, kEcho);
  playMotif(w, 160, kRise);
  w.rest(at(168.5));  // the drive's first cycle leaves the pluck out
  w.rest(at(184));
  // Four short tunnel scenes: one echo each.
  for (int b = 200; b < 232; b += 8) playMotif(w, b, kEcho);
  w.rest(at(227));
  // City: the motif over the groove; the second time the answer comes
  // first.
  playMotif(w, 232, kCall);
  playMotif(w, 240, kAnswer);
  playMotif(w, 248, kCall);
  playMotif(w, 256, kAnswer);
  playMotif(w, 264, kAnswer);
  playMotif(w, 272, kCall);
  playMotif(w, 280, kCall);
  w.rest(at(286));
  // The drop: an echo on every chord.
  for (int b = 296; b < 360; b += 8) playMotif(w, b, kEcho);
  w.rest(at(358));
  // The break: the motif alone over the pads, on the new chords.
  playMotif(w, 360, kCall, true);
  playMotif(w, 368, kAnswer, true);
  playMotif(w, 376, kCall, true);
  playMotif(w, 384, kEcho, true);
  w.rest(at(388));
  w.rest(at(400));
  // The riff section: echoes answering the riff every other chord.
  for (int b = 412; b < 552; b += 16) {
    playMotif(w, b, b + 16 < 552 ? std::span<const MotifNote>(kFarEcho) : kLastEcho);
    w.rest(at(b + 6));
  }
  return w.finish(at(551.5));
}

// ---------------------------------------------------------------------------
// Instrument 3: one-beat noise bursts through the reverb. Slot 2 (C2) is the
// brightest crash, slot 0 (C0) a dark thud of air; crescendos of bursts rise
// into the drive and the drop.

constexpr Lane noiseLane() {
  LaneWriter w(3, 8);
  const int kDark = n(C, 0), kMid = n(C, 1), kBright = n(C, 2);
  struct Burst {
    double beat;
    int pitch;
    int velocity;
  };
  const std::vector<Burst> bursts = {
      // Tunnel and city: a crash on each scene start, soft air between.
      {60, kBright, 34}, {64, kMid, 30}, {78, kDark, 18}, {88, kMid, 24},
      {92, kBright, 34}, {96, kBright, 34}, {110, kDark, 24}, {120, kMid, 21},
      {124, kMid, 27}, {138, kDark, 24},
      // Riser into the drive, opening like a filter: dark bursts every two
      // beats that turn mid, then bright, and quicken to every beat, held
      // under the crash so the downbeat stands well clear of them; the
      // loudest crash of the song on the downbeat.
      {152, kDark, 12}, {156, kDark, 15}, {158, kDark, 15}, {160, kDark, 18}, {162, kMid, 21},
      {164, kMid, 21}, {165, kMid, 24}, {166, kMid, 27}, {167, kBright, 26},
      {168, kBright, 40}, {182, kMid, 24}, {192, kDark, 18},
      {200, kBright, 34}, {208, kMid, 30}, {216, kMid, 30}, {224, kMid, 36},
      {232, kBright, 34}, {248, kMid, 21}, {264, kMid, 21}, {280, kMid, 24},
      // Riser through the break into the drop; the crashes there leave room
      // for the impact sweeps they fall on.
      {288, kDark, 12}, {292, kDark, 18}, {294, kDark, 24}, {295, kMid, 30},
      {296, kBright, 26}, {312, kBright, 26}, {328, kBright, 26}, {336, kMid, 27}, {344, kBright, 26},
      // A last dark breath before the break.
      {351, kDark, 30},
  };
  for (const Burst& b : bursts) w.play(at(b.beat), b.pitch, b.velocity);
  return w.finish(at(351));
}

// Instrument 4: the impact sweep, a fixed lane: four hits sixteen beats apart
// opening the drop's scenes, and the last at beat 504.
constexpr Lane impactLane() {
  LaneWriter w(4, 64);
  w.setPalette({{0, 1}});
  for (double beat : {296.0, 312.0, 328.0, 344.0, 504.0}) w.playEntry(at(beat), 1);
  return w.finish(at(504));
}

// ---------------------------------------------------------------------------
// Instrument 5: the buzz. Its attack takes a second and it stops dead at the
// end of its event, so short notes are breaths and long ones swell and cut
// on the next downbeat. It sounds C, the sixth of D#m and the raised fourth of
// F#, and keeps silent over B, where C would grind.

constexpr Lane buzzLane() {
  LaneWriter w(5, 0);
  const int kBuzz = n(C, 3);
  // Its partials reach the top octave as fixed whistles, so the strengths
  // below (a scale of 0-81, as they grow through the intro) sound at a
  // fifth: the buzz stays a texture under the stabs.
  auto play = [&](int tick, int velocity) { w.play(tick, kBuzz, (velocity + 2) / 5); };
  // Breaths: a note on the off-beat, a rest a beat later, every two beats.
  auto breaths = [&](double from, double to, int velocity) {
    for (double b = from; b < to; b += 2) {
      play(at(b), velocity);
      w.rest(at(b + 1));
    }
  };
  // Pulses: half a beat of buzz, half a beat of silence, every beat.
  auto pulses = [&](double from, double to, int velocity) {
    for (double b = from; b < to; b += 1) {
      play(at(b), velocity);
      w.rest(at(b + 0.5));
    }
  };
  // Doubles: two half-beat notes, then a beat of silence.
  auto doubles = [&](double from, double to, int velocity) {
    for (double b = from; b < to; b += 2) {
      play(at(b), velocity);
      play(at(b + 0.5), velocity);
      w.rest(at(b + 1));
    }
  };
  // Swell: one long note that cuts at `to`.
  auto swell = [&](double from, double to, int velocity) {
    play(at(from), velocity);
    w.rest(at(to));
  };
  // Tunnel: breaths that thicken towards the first crash.
  breaths(22.5, 30, 27);
  breaths(30.5, 37, 36);
  doubles(46.5, 54, 36);
  breaths(54.5, 58, 45);
  swell(58, 60, 63);
  breaths(60.5, 62, 45);
  swell(62, 64, 63);
  // Second pass: pulses on every beat around the B chord's silence.
  doubles(64.5, 69, 45);
  breaths(70.5, 71, 45);
  pulses(80.5, 88, 54);
  breaths(88.5, 90, 63);
  swell(90, 92, 81);
  breaths(92.5, 94, 54);
  swell(94, 96, 81);
  // City: pulses under the pluck, ending in one long swell.
  pulses(96.5, 103, 54);
  doubles(112.5, 120, 63);
  pulses(120.5, 128, 72);
  breaths(128.5, 132, 54);
  swell(132.5, 135.5, 60);
  return w.finish(at(135.5));
}

// ---------------------------------------------------------------------------
// The groove's two-bar windows take turns in each 32 beats (counted from the
// drive at 168) as A B B A, in the kick and the bass alike: no 16 beats repeat
// the 16 before, and the last window of each 32 (the bass's pickup, the cues
// the picture takes from the kick) stays A.
constexpr bool isLateWindow(double beat) {
  const int window = static_cast<int>(beat - 168) % 32;
  return window == 8 || window == 16;
}

// ---------------------------------------------------------------------------
// The drums (instruments 6-9) play a broken two-step at 175 beats per minute:
// snare on beats 2 and 4 (or half time on 3), kicks around it. They run from
// the drive (168) to the break (288-296), through the drop (296-360), stop
// for the break (360-392) and come back under the riff.

constexpr Lane kickLane() {
  LaneWriter w(6, 0);
  const int kKick = n(C, 2);
  // Two two-bar patterns that take turns (see isLateWindow).
  // A: K . . K(1.75) K(2.5) | K . . . . . K(2.5) K(3.25)
  // B moves the answers: K . . . . K(2.5) K(3.25) | K . . . . K(2.25) K(3).
  // The bass phrases sit in the gaps each leaves (see the bass windows).
  const double patternA[] = {0, 1.75, 2.5, 4, 6.5, 7.25};
  const double patternB[] = {0, 2.5, 3.25, 4, 6.25, 7};
  auto bar2 = [&](double b, bool late, int accent, int normal) {
    for (double off : late ? patternB : patternA)
      w.play(at(b + off), kKick, off == 0 || off == 4 ? accent : normal);
  };
  auto groove = [&](double from, double to, int accent, int normal) {
    for (double b = from; b < to; b += 8) bar2(b, isLateWindow(b), accent, normal);
  };
  // Pickup into the drive; its first two bars hit hardest.
  w.play(at(165.5), kKick, 8);
  w.play(at(167), kKick, 11);
  bar2(168, false, 13, 12);
  // From 200 each 16 beats orders the two patterns its own way (B B, B A,
  // A B, A A), so no 16 beats of the drums repeat an earlier 16 on the same
  // chords.
  groove(176, 200, 12, 11);
  bar2(200, true, 12, 11);
  groove(208, 232, 12, 11);
  for (double b : {232.0, 240.0, 248.0, 256.0, 264.0, 272.0})
    bar2(b, b == 232 || b == 256, b < 264 ? 12 : 10, b < 264 ? 11 : 9);
  // Before the break: half notes, then every beat; two kicks lead into the drop.
  for (double b : {280.0, 282.0, 284.0, 285.0, 286.0, 287.0})
    w.play(at(b), kKick, 9 + static_cast<int>(b - 280 + 1) / 2);
  w.rest(at(288.5));
  w.play(at(294.5), kKick, 11);
  w.play(at(295.25), kKick, 12);
  // The third page swaps the two patterns.
  groove(296, 328, 10, 12);
  for (double b = 328; b < 344; b += 8) bar2(b, !isLateWindow(b), 10, 12);
  groove(344, 352, 10, 12);
  // End of the drop: a roll of dotted eighths into the break.
  for (double b : {352.0, 352.75, 353.75, 354.5, 355.25, 356.0, 356.75, 357.5, 358.25, 359.0, 359.75})
    w.play(at(b), kKick, b == 352 ? 13 : 11);
  w.rest(at(360.5));
  // Riff intro: one kick per bar under the riff, then the groove.
  for (double b = 392; b < 408; b += 4) w.play(at(b), kKick, b == 392 ? 15 : 13);
  // Fills of dotted eighths into the open hats at 424, the scene at 472 and
  // the last impact at 504, each kick 0.75 beat or more before the next (its
  // voice dies in five ticks, and the next event cuts it).
  // Drop-outs: the groove thins to a kick on the one and one before the
  // next bar; the drive: eight beats of dotted eighths, clear of the
  // backbeat's snares (their hits together would peak).
  auto dropOut = [&](double b, int accent, int normal) {
    w.play(at(b), kKick, accent);
    w.play(at(b + 6.5), kKick, normal);
  };
  auto drive = [&](double b, int accent, int normal, int third = 0) {
    for (double off : {0.0, 0.75, 1.75, 2.5, 3.25, 4.0, 4.75, 5.75, 6.5, 7.25})
      w.play(at(b + off), kKick, off == 0 || off == 4 ? accent : off == 2.5 && third ? third : normal);
  };
  bar2(408, isLateWindow(408), 13, 12);
  for (double b : {416.0, 417.75, 418.5, 420.0, 420.75, 421.5, 422.25, 423.0})
    w.play(at(b), kKick, b < 420 ? (b == 416 ? 13 : 12) : 14);
  // 424-472 stays lighter, so the band can come back full at 472: two
  // drop-outs, then the drive and the groove at a lower strength.
  dropOut(424, 11, 10);
  dropOut(432, 11, 10);
  drive(440, 11, 10);
  groove(448, 464, 11, 10);
  for (double b : {464.0, 465.75, 466.5, 468.0, 468.75, 469.5, 470.25, 471.0})
    w.play(at(b), kKick, b < 468 ? (b == 464 ? 13 : 12) : 14);
  groove(472, 496, 14, 13);
  for (double b : {496.0, 497.75, 498.5, 499.25, 500.0, 500.75, 501.5, 502.25, 503.0})
    w.play(at(b), kKick, b < 499 ? (b == 496 ? 13 : 12) : b == 503 ? 14 : 13);
  // The last impact carries the downbeat; the kick thins under it.
  for (double b : {504.0, 506.5, 508.0, 510.5}) w.play(at(b), kKick, b == 504 ? 10 : 11);
  // The finale hits hardest of all: a drop-out for the lift at 520, then
  // the drive from 528 to 544, the loudest bars of the song.
  groove(512, 520, 14, 13);
  dropOut(520, 14, 13);
  // Under the pad that enters at 530 the third kick would peak: it plays
  // softer.
  drive(528, 16, 15, 13);
  drive(536, 16, 15);
  // The last bars step down under the held pads: pattern A, each kick
  // softer than the one before, so the lone snare at 558 lands on a quiet bed.
  constexpr int kFalling[] = {16, 13, 12, 11, 10, 9};
  for (int i = 0; i < 6; ++i) w.play(at(544 + patternA[i]), kKick, kFalling[i]);
  return w.finish(at(552));
}

constexpr Lane snareLane() {
  LaneWriter w(7, 0);
  const int kSnare = n(C, 4);
  // Four strengths: ghost notes of the rolls, the backbeat under the riff,
  // the drive's backbeat, accents.
  constexpr int kGhost = 8, kSoft = 10, kDrive = 11, kAccent = 12;
  // Hits that land on an impact, a crash, a kick roll or a bass note would
  // peak together with it: they play softer.
  struct Softer {
    double beat;
    int velocity;
  };
  constexpr Softer kSofter[] = {{313, kSoft},    {345, kSoft},  {351, kSoft},  {353, kSoft},
                                {503.75, kSoft}, {506, kGhost}, {521, kGhost}, {529, kSoft}, {533, kSoft},
                                {541, kSoft}};
  auto hit = [&](double beat, int velocity) {
    for (const Softer& s : kSofter)
      if (s.beat == beat) velocity = s.velocity;
    w.play(at(beat), kSnare, velocity);
  };
  auto backbeat = [&](double from, double to, int velocity) {
    for (double b = from; b < to; b += 4) {
      hit(b + 1, velocity);
      hit(b + 3, velocity);
    }
  };
  // Half time: one snare on the third beat of each bar.
  auto halfTime = [&](double from, double to, int velocity) {
    for (double b = from; b < to; b += 4) hit(b + 2, velocity);
  };
  backbeat(168, 216, kDrive);
  halfTime(216, 224, kDrive);  // the drop-outs of the hats
  backbeat(224, 248, kDrive);
  halfTime(248, 256, kDrive);
  backbeat(256, 264, kDrive);
  backbeat(264, 284, kSoft);  // softer, so the finale stays the loudest
  // Fill into the break, a rest for the break, and a roll into the drop.
  hit(285, kDrive);
  for (double b : {286.5, 287.0, 287.5}) hit(b, b == 287.5 ? kAccent : kSoft);
  w.rest(at(288));
  for (double b : {294.0, 294.5, 295.0, 295.5}) hit(b, b < 295 ? kGhost : kDrive);
  backbeat(296, 360, kDrive);
  w.rest(at(360));
  // The fill on the scene change before the riff.
  hit(391, kGhost);
  hit(391.5, kSoft);
  // The riff's first bars have none; from 408 half time, one snare every
  // other bar, a pickup into the backbeat from 424.
  for (double b = 408; b < 424; b += 8) hit(b + 2, kDrive);
  for (double b : {422.5, 423.0, 423.5, 423.75}) hit(b, b < 423.5 ? kGhost : kDrive);
  backbeat(424, 456, kSoft);
  // Half time for 32 beats: the riff's long notes ring out between the hits.
  hit(455.5, kGhost);
  hit(455.75, kSoft);
  halfTime(456, 488, kSoft);
  // Back to the backbeat through a pickup, and two ghost notes lead into
  // the last impact; half time under it and over the last cycle before the
  // lift.
  for (double b : {487.0, 487.5, 487.75}) hit(b, b < 487.75 ? kGhost : kSoft);
  backbeat(488, 504, kDrive);
  hit(503.5, kGhost);
  hit(503.75, kDrive);
  halfTime(504, 520, kSoft);
  // The lift into the full band at 528: beats 2 and 4, then a roll in
  // eighths (clear of the kick at 526.5) that ends in sixteenths; the
  // backbeat through the loudest bars, then half time, softer, for the last.
  for (double b : {521.0, 523.0, 524.0, 525.0, 526.0, 527.0, 527.25, 527.5})
    hit(b, b < 524 ? kSoft : b < 527 ? kGhost : kDrive);
  backbeat(528, 544, kDrive);
  halfTime(544, 552, kSoft);
  w.rest(at(552));
  // A last hit after the music stops.
  hit(558, kAccent);
  return w.finish(at(559));
}

constexpr Lane hatLane() {
  LaneWriter w(8, 0);
  const int kHat = n(C, 5);
  // Seventeen strengths, from near silence (the drop-outs: the hat is still
  // struck, but heard as a gap) to the last bars' accents.
  std::vector<PaletteEntry> palette;
  for (int v : {6, 10, 14, 20, 30, 45, 60, 80, 90, 100, 120, 140, 160, 180, 200, 220, 240})
    palette.push_back({slotOf(8, kHat), v});
  w.setPalette(palette);
  auto hat = [&](double beat, int velocity) {
    const int entry = w.entryFor(kHat, velocity);
    if (entry > 17) authoringError("a hat strength outside the hat's palette");
    w.playEntry(at(beat), entry);
  };
  // Eighths, on and off the beat.
  auto eighths = [&](double from, double to, int on, int off) {
    for (double b = from; b < to; b += 0.5) hat(b, isOnBeat(b) ? on : off);
  };
  // Eighths with a sixteenth before every other beat.
  auto busy = [&](double from, double to, int on, int off, int ghost) {
    for (double b = from; b < to; b += 1) {
      hat(b, on);
      hat(b + 0.5, off);
      if (static_cast<int>(b) % 2 == 1) hat(b + 0.75, ghost);
    }
  };
  // Eighths accented 3-3-2 across each bar (beats 1, 2.5 and 4).
  auto tresillo = [&](double from, double to, int accent, int other) {
    for (double b = from; b < to; b += 0.5) {
      const double inBar = (b - from) - 4 * static_cast<int>((b - from) / 4);
      hat(b, inBar == 0 || inBar == 1.5 || inBar == 3 ? accent : other);
    }
  };
  // A drop-out: quarter notes struck so softly that the eighths seem gone.
  auto dropOut = [&](double from, double to, int velocity) {
    for (double b = from; b < to; b += 1) hat(b, velocity);
  };
  // Creeping in over the city: a whisper under the run-up, rising with the
  // riser into the drive.
  // The run-up's creep stays lower than the lift's, so the drive's hats
  // arrive as a step up.
  const int runUp[] = {6, 6, 10, 10, 14, 20, 30, 45};
  for (double b = 152; b < 168; b += 0.5) hat(b, runUp[static_cast<int>(b - 152) / 2]);
  const int creep[] = {6, 10, 14, 20, 30, 45, 60, 80};
  // Each 32 beats of the drive has its own hats: off-beat eighths, then the
  // 3-3-2 accents of the quick scenes, the busy figure over the city's motif,
  // the accent on the beat before the break; drop-outs on the third 8 beats
  // of the middle two.
  // The hats stay far under the mids, so the top octave never glares.
  eighths(168, 200, 30, 60);
  tresillo(200, 216, 80, 20);
  dropOut(216, 224, 6);
  tresillo(224, 232, 80, 20);
  busy(232, 248, 30, 60, 14);
  dropOut(248, 256, 10);
  busy(256, 264, 30, 60, 14);
  eighths(264, 280, 60, 30);
  busy(280, 288, 60, 45, 20);
  // The break: sixteenths rising into the drop.
  const int rise[] = {10, 14, 20, 30, 45, 60, 80, 100};
  for (double b = 288; b < 296; b += 0.25) hat(b, rise[static_cast<int>(b - 288)]);
  // The pages: the third one thins to a whisper.
  busy(296, 328, 30, 60, 14);
  busy(328, 344, 10, 20, 6);
  busy(344, 360, 30, 60, 14);
  w.rest(at(360));
  // Back for the fill before the riff.
  for (double b = 388.25; b < 391; b += 0.25) hat(b, b < 389 ? 14 : b < 390 ? 20 : 30);
  w.rest(at(391));
  // The riff section: soft eighths, the groove, then a new figure every 32
  // beats, a lift from a whisper over 520-528 and everything on the last bars.
  eighths(392, 408, 10, 20);
  eighths(408, 424, 20, 45);
  eighths(424, 456, 14, 30);
  busy(456, 472, 20, 45, 10);
  busy(472, 488, 30, 60, 14);
  tresillo(488, 520, 80, 20);
  for (double b = 520; b < 524; b += 0.5) hat(b, creep[static_cast<int>((b - 520) * 2)]);
  const int lift[] = {30, 45, 60, 90};
  for (double b = 524; b < 528; b += 0.25) hat(b, lift[static_cast<int>(b - 524)]);
  busy(528, 544, 45, 90, 20);
  eighths(544, 552, 20, 30);
  return w.finish(at(552));
}

// Instrument 9: the open hat, every half beat from 424 to the end, soft (it
// rings to the next note and fills the top octave); the first off-beat of
// each 16 beats accented.
constexpr Lane openHatLane() {
  LaneWriter w(9, 4);
  const int kOpen = n(C, 7);
  for (double b = 424; b <= 551.5; b += 0.5) {
    const double inSpan = b - 424 - 16 * static_cast<int>((b - 424) / 16);  // beats into its 16
    w.play(at(b), kOpen, inSpan == 0.5 ? 2 : 1);
  }
  return w.finish(at(551.5));
}

// ---------------------------------------------------------------------------
// Instrument 10: metal hits on A5, B5 and C6, a syncopated answer to the
// kick from the drop on. Its pitch is vague (inharmonic partials), so it
// mostly picks the chord tone nearest: B over the home chords, A over F#m and
// A, B over Bm and C#; a C is the blue note on the last hit of some phrases.

constexpr Lane metalLane() {
  LaneWriter w(10, 0);
  auto tone = [](double beat) {
    switch (chordAt(beat)) {
      case Chord::FsMinor:
      case Chord::AMajor: return n(A, 5);
      default: return n(B, 5);
    }
  };
  // Per 8 beats: hits on 2.5, 3.75, 6.5 and 7.5. The soft hit on 3.75
  // walks through the three pitches, a different one in each window, so no
  // tone rings on unchanged.
  const int walk[] = {n(A, 5), n(C, 6), n(B, 5)};
  auto phrase = [&](double b, int velocity, bool blue) {
    w.play(at(b + 2.5), tone(b + 2.5), velocity);
    w.play(at(b + 3.75), walk[static_cast<int>(b / 8) % 3], velocity - 1);
    w.play(at(b + 6.5), tone(b + 6.5), velocity);
    w.play(at(b + 7.5), blue ? n(C, 6) : tone(b + 7.5), velocity - 1);
  };
  w.play(at(298.5), n(B, 5), 3);
  w.play(at(299.75), n(B, 5), 2);
  // The blue C lands on the D#m windows (its major sixth) and, in the riff
  // section, on the A windows (its minor third, as the riff's own C does).
  for (double b = 304; b < 360; b += 8) phrase(b, 3, chordAt(b) == Chord::DsMinor);
  // A roll out of the drop.
  for (double b : {357.0, 357.5, 358.0}) w.play(at(b), n(B, 5), 4);
  w.rest(at(360));
  for (double b = 392; b < 552; b += 8) phrase(b, 3, chordAt(b) == Chord::AMajor);
  // Into the full band at 440.
  for (double b : {438.75, 439.25}) w.play(at(b), n(A, 5), 4);
  return w.finish(at(552));
}

// Instrument 11: the swish on the off-beats from the tunnel's quick scenes to
// the end of the drop, with a ghost a sixteenth later on beats 2 and 4 (and,
// in the drop, on beat 1 too).
constexpr Lane swishLane() {
  LaneWriter w(11, 1);
  const int kSwish = n(A, 4);
  for (double b = 201; b < 360; b += 1) {
    w.play(at(b + 0.5), kSwish, 3);
    const int beatInBar = static_cast<int>(b - 168) % 4;
    const bool ghost = beatInBar == 1 || beatInBar == 3 || (b >= 296 && beatInBar == 0);
    if (ghost && b < 355) w.play(at(b + 0.75), kSwish, 2);
  }
  return w.finish(at(359.5));
}

// ---------------------------------------------------------------------------
// Instrument 12: the bass. Each event sounds one chord voicing over three
// lanes (a close triad, or root, fifth and octave) from D#1 to F#2; the
// lanes share one event list and differ only in the pitches of their palettes.

// Close voicings from F#1 (46 Hz) up: the slots below E1 sit under the
// audible band, and their long periods against the short notes leave an
// offset. The instrument has no E and no D, so A sounds as A6 (A C# F#) and
// Bm as its root and fifth.
constexpr std::array<int, 3> bassVoicing(Chord chord) {
  switch (chord) {
    case Chord::DsMinor: return {n(As, 1), n(Ds, 2), n(Fs, 2)};
    case Chord::BMajor: return {n(B, 1), n(Ds, 2), n(Fs, 2)};
    case Chord::BMinor: return {n(Fs, 1), n(B, 1), n(Fs, 2)};
    case Chord::FsMajor: return {n(Fs, 1), n(As, 1), n(Cs, 2)};
    case Chord::FsMinor: return {n(Fs, 1), n(A, 1), n(Cs, 2)};
    case Chord::CsMajor: return {n(F, 1), n(Gs, 1), n(Cs, 2)};
    case Chord::GsMinor: return {n(Gs, 1), n(B, 1), n(Ds, 2)};
    case Chord::AMajor: return {n(A, 1), n(Cs, 2), n(Fs, 2)};
  }
  return {};
}

// The accent of the home chords: root, fifth and octave, the root an octave
// down for D#m.
constexpr std::array<int, 3> bassAccentVoicing(Chord chord) {
  return chord == Chord::DsMinor ? std::array<int, 3>{n(Ds, 1), n(As, 1), n(Fs, 2)}
                                 : std::array<int, 3>{n(Fs, 1), n(Cs, 2), n(Fs, 2)};
}

// Writes the three bass lanes at once. An entry is a (voicing, accent) pair,
// numbered in order of first use for all three lanes alike, so the lanes
// carry one identical event list; each lane's palette holds its own pitch
// of the voicing.
class BassWriter {
 public:
  constexpr void play(double beat, bool accent) {
    const std::array<int, 3> pitches = accent ? bassAccentVoicing(chordAt(beat)) : bassVoicing(chordAt(beat));
    int entry = 0;
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i].first == pitches && keys_[i].second == accent) entry = static_cast<int>(i) + 1;
    if (entry == 0) {
      keys_.push_back({pitches, accent});
      entry = static_cast<int>(keys_.size());
    }
    events_.emplace_back(at(beat), entry);
  }
  constexpr void rest(double beat) { events_.emplace_back(at(beat), 0); }

  constexpr std::vector<Lane> finish(double beat) {
    std::vector<Lane> out;
    for (int l = 0; l < 3; ++l) {
      LaneWriter w(12, 0);
      std::vector<PaletteEntry> palette;
      for (const auto& [pitches, accent] : keys_)
        palette.push_back({slotOf(12, pitches[l]), 1});
      w.setPalette(palette);
      for (const auto& [tick, entry] : events_) entry ? w.playEntry(tick, entry) : w.rest(tick);
      out.push_back(w.finish(at(beat)));
    }
    return out;
  }

 private:
  std::vector<std::pair<std::array<int, 3>, bool>> keys_;
  std::vector<std::pair<int, int>> events_;  // tick, entry (0: rest)
};

constexpr std::vector<Lane> bassLanes() {
  BassWriter w;
  // One chord window of 8 beats, two phrases that answer the kick: each
  // starts a sixteenth after a kick (0 and 4) and is released in time for the
  // next one to sound alone (the kicks at 1.75, 2.5, 6.5 and 7.25 fall in
  // silence). The home chords of each half (D#m, F#m) lift their root.
  // A fill window drops the second phrase for three quick notes before the
  // next chord: a step down in the low bands, and back up.
  // In the late windows (the kick's pattern B: kicks at 2.5, 3.25, 6.25 and
  // 7) the first phrase pushes on to 1.5 and the second is a note shorter,
  // or with the pickup three eighths, released before the kick at 6.25.
  auto window = [&](double b, bool pickup, bool fill = false) {
    const Chord chord = chordAt(b);
    w.play(b == 168 ? b : b + 0.25, chord == Chord::DsMinor || chord == Chord::FsMinor);
    if (!fill && isLateWindow(b)) {
      w.play(b + 0.75, false);
      w.play(b + 1.5, false);
      w.rest(b + 2);
      w.play(b + 4.25, false);
      w.play(b + (pickup ? 4.75 : 5), false);
      if (pickup) w.play(b + 5.25, false);
      w.rest(b + (pickup ? 5.75 : 5.625));
      return;
    }
    if (pickup) w.play(b + 0.75, false);
    w.play(b + 1, false);
    w.rest(b + 1.375);
    for (double off : fill ? std::array<double, 3>{7, 7.25, 7.5} : std::array<double, 3>{4.25, 5, 5.5})
      w.play(b + off, false);
    w.rest(b + (fill ? 7.625 : 6.125));
  };
  // Held: one note for most of the window, a breath before the next.
  auto held = [&](double b, double length) {
    w.play(b, false);
    w.rest(b + length);
  };
  for (double b = 168; b < 288; b += 8) window(b, static_cast<int>(b - 168) % 32 == 24, b == 216 || b == 240 || b == 264);
  held(288, 7);
  // The third page: the bass drops its second phrases for fills.
  for (double b = 296; b < 360; b += 8) window(b, true, b == 328 || b == 336);
  for (double b = 360; b < 392; b += 8) held(b, 1);
  // Under the riff's first bars, a phrase after each bar's kick.
  held(392.25, 3.5);
  held(400.25, 3.5);
  for (double b = 408; b < 552; b += 8) window(b, true, b == 416 || b == 432 || b == 520);
  return w.finish(552);
}

// ---------------------------------------------------------------------------
// Instrument 13: the pad, three voices from F#1 to A#3. It has only F#, G#
// and A#, which sit in every chord of the song (A# left out under the F#
// minor chords). Its notes last up to six seconds, so each lane plays few:
// lane 1 and 2 in the city and at the end, lane 3 (a fixed 8-beat length)
// through the city, the break and the end.

constexpr int padPitch(int lane, Chord chord) {
  const bool minorTurn = isMinorTurn(chord);
  switch (lane) {
    case 0: return chord == Chord::CsMajor || chord == Chord::GsMinor || minorTurn ? n(Gs, 3) : n(As, 3);
    case 1: return n(Fs, 3);
    default: return chord == Chord::CsMajor || chord == Chord::GsMinor ? n(Gs, 2) : n(Fs, 2);
  }
}

constexpr std::vector<Lane> padLanes() {
  struct PadNote {
    double beat;
    int velocity;
  };
  std::vector<Lane> lanes;
  // Lane 1: every chord of the city, held back in the run-up (152-168) and
  // at full strength on the drive's downbeat, then soft under the riff (its
  // harmonics share the riff's band), the last chord a little fuller.
  {
    LaneWriter w(13, 0);
    const PadNote notes[] = {{96, 15}, {104, 15}, {112, 15}, {120, 5}, {128, 16}, {136, 16},
                             {144, 16}, {152, 4}, {160, 4}, {168, 18}, {474, 4}, {488, 4},
                             {502, 4}, {516, 4}, {530, 4}, {544, 7}};
    for (const PadNote& p : notes) w.play(at(p.beat), padPitch(0, chordAt(p.beat)), p.velocity);
    w.rest(at(182));
    lanes.push_back(w.finish(at(557.5)));
  }
  // Lane 2: joins in the second half of the city, returns for the end.
  {
    LaneWriter w(13, 0);
    const PadNote notes[] = {{128, 14}, {136, 14}, {144, 14}, {152, 3}, {160, 3},
                             {513, 9}, {527, 9}, {541, 9}};
    for (const PadNote& p : notes) w.play(at(p.beat), padPitch(1, chordAt(p.beat)), p.velocity);
    w.rest(at(168));
    lanes.push_back(w.finish(at(555)));
  }
  // Lane 3: fixed 8-beat notes; the city, soft in the break (the level
  // drops there), fuller under the riff's first bars, soft on the last chord.
  {
    LaneWriter w(13, 64);
    const PadNote notes[] = {{96, 12}, {104, 12}, {112, 12}, {120, 6}, {128, 12}, {136, 16},
                             {144, 16}, {152, 4}, {360, 7}, {368, 4}, {376, 7}, {384, 8},
                             {392, 16}, {400, 16}, {408, 12}, {544, 7}};
    for (const PadNote& p : notes) w.play(at(p.beat), padPitch(2, chordAt(p.beat)), p.velocity);
    lanes.push_back(w.finish(at(544)));
  }
  return lanes;
}

constexpr Score compose() {
  Score score;
  score.lanes.push_back(riffLane());
  for (Lane& lane : stabLanes()) score.lanes.push_back(lane);
  score.lanes.push_back(pluckLane());
  score.lanes.push_back(noiseLane());
  score.lanes.push_back(impactLane());
  score.lanes.push_back(buzzLane());
  score.lanes.push_back(kickLane());
  score.lanes.push_back(snareLane());
  score.lanes.push_back(hatLane());
  score.lanes.push_back(openHatLane());
  score.lanes.push_back(metalLane());
  score.lanes.push_back(swishLane());
  for (Lane& lane : bassLanes()) score.lanes.push_back(lane);
  for (Lane& lane : padLanes()) score.lanes.push_back(lane);
  return score;
}

// ---------------------------------------------------------------------------
// The score packed at compile time into the streams the synthesizer reads.

constexpr StoredScore encodeSong() {
  StoredScore stored;
  const Reason error =
      encodeScore(compose(), synth::InstrumentTable, content::kInstrumentCount, synth::PitchLists, stored);
  if (!error.empty()) authoringError("the score breaks a limit of the stored format (see the composition tests)");
  return stored;
}

struct StreamSizes {
  size_t palettes, timing, notes;
};
constexpr StreamSizes kSizes = [] {
  const StoredScore stored = encodeSong();
  return StreamSizes{stored.palettes.size(), stored.timing.size(), stored.notes.size()};
}();

struct Streams {
  uint8_t palettes[kSizes.palettes];
  uint8_t timing[kSizes.timing];
  int8_t notes[kSizes.notes];
};
constexpr Streams kStreams = [] {
  const StoredScore stored = encodeSong();
  Streams s{};
  std::copy(stored.palettes.begin(), stored.palettes.end(), s.palettes);
  std::copy(stored.timing.begin(), stored.timing.end(), s.timing);
  std::copy(stored.notes.begin(), stored.notes.end(), s.notes);
  return s;
}();

}  // namespace

Score composedScore() { return compose(); }

const SongStores& songStores() {
  static constexpr SongStores kStores{kStreams.palettes, kStreams.timing, kStreams.notes,
                                      kSizes.palettes,   kSizes.timing,   kSizes.notes};
  return kStores;
}

}  // namespace score
