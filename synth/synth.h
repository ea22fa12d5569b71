// synth.h: the additive software synthesizer that renders the whole soundtrack
// into memory before the show starts.
//
// Terms
//   frame   one stereo sample pair; 44100 frames per second
//   sample  one channel of one frame; index i is channel i%2 of frame i/2
//   tick    1890 frames (all note timing); beat = 8 ticks = 15120 frames
//   voice   one pitch of one instrument, rendered once into a NoteSlots slot
//   partial one damped complex oscillator of a voice
//   lane    one walk through an instrument's events, starting at frame 0
//
// Order of work (SongRender::render): instruments 0-5 into the dry mix, the
// 64-line comb reverb from the dry mix into the wet mix, instruments 6-13 into
// the dry mix (they stay dry), then dry + wet clamped and rounded into the
// output.
//
// Precision: "extended" is the x87 80-bit format with a 64-bit significand
// (control word set by setFpuDefaultState); "double" is IEEE double in SSE2
// registers on both builds. Each function states which it uses.
//
// Song data: the synthesizer never names the song. The entry sequence hands it
// a SongData record (loadSong) before the render: the instrument records, the
// pitch lists and the three score streams, in the stored forms below.
//
// State: the synthesizer keeps none of its own. A render's song, cursors and
// buffers are a SongRender object that its caller owns (synth/song_render.h);
// its buffers are zero at start and never freed. The song data is trusted
// (slots below the pitch count, notes inside the song, pitches fitting the
// note slots); nothing here validates it. The stream cursors only move
// forward, so a render consumes the song data: SongRender::reset rewinds it.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/song_time.h"

namespace synth {

constexpr int kFramesPerTick = songtime::kFramesPerTick;
constexpr int kReverbInstruments = 6;          // instruments 0-5 feed the reverb
constexpr int kRandomTableSize = 262144;
constexpr int kPartialCapacity = 10069;
constexpr int kNoteSlotFrames = 2424832;
constexpr int kCombCapacity = 3328;            // longest candidate comb length
constexpr int kCombCount = 64;

// A constant table, the same for every song: filled once and shared by
// every render.
extern uint32_t RandomTable[262144];
void fillRandomTable();

// Generator state words s0..s3 (after the fill: its final state).
const uint32_t* randomGeneratorState();
// Fills RandomTable unless it has been filled already (tools and tests).
void ensureRandomTable();

// ---------------------------------------------------------------------------
// Song data records

// One instrument: 20 little-endian 4-byte fields, 80 bytes, stored back to back.
struct Instrument {
  int32_t layerCount;        // K layers
  int32_t partialsPerLayer;  // J partials per layer; N = K*J
  int32_t randomBase;        // first random word of the instrument in each 256-word block
  int32_t layerSpread;       // semitone range of the layer multipliers
  float decayRange;          // change of the per-4096-frame decay factor with a
  float decayBase;           // per-4096-frame decay factor at a = 0
  float harmonicity;         // pull of a layer multiplier towards the nearest integer
  float spectralSlope;       // exponent of the multiplier in the layer amplitude
  float detune;              // maximum semitone offset of a partial from its layer
  float edgeAPivot, edgeBPivot;  // starting pivots, semitones above the note
  float edgeASlope, edgeBSlope;  // gain change per semitone (0 disables the edge)
  float edgeAGlide, edgeBGlide;  // downward pivot movement, semitones per frame
  float saturation;          // output normaliser shape (1: plain division by sqrt N)
  int32_t noteFrames;        // frames per rendered pitch and per mixed note
  float releaseSlope;        // note envelope: release ramp step per frame
  float attackSlope;         // note envelope: attack ramp step per frame
  float volume;              // note gain per unit of velocity
};
static_assert(sizeof(Instrument) == 80, "instrument records are 80 bytes");

// One partial of the pitch being rendered: six doubles.
struct Partial {
  double rotatorRe, rotatorIm;  // per-frame complex factor G*(cos w, sin w)
  double phasorRe, phasorIm;    // current oscillator value
  double gainA, gainB;          // spectral edge gains, stepped every frame
};

// ---------------------------------------------------------------------------
// Score formats
//
// Each store is read front to back, instrument after instrument:
//   pitch list  signed bytes: first pitch, differences, then a terminator that
//               takes the running sum below 0; as unsigned byte u it gives
//               u - 127 lanes.
//   palette     fixedLength byte, then per entry a slot byte (entry 1 as is,
//               later entries as the difference to the previous slot, mod 256)
//               and a velocity byte; the first slot byte from entry 2 on whose
//               running value mod 256 is 128 or more ends the palette.
//   timing      one duration per event: 0x00-0x7F is that many ticks; a byte b
//               of 0x80-0xFF is followed by a byte c: (255 - b) * 256 + c ticks.
//   notes       one signed byte per event: the entry number, 0 for a rest.
// An event waits its duration after it starts before the next one; entry
// n >= 1 plays palette entry n at the event's start. The last event of a lane
// has duration 0 and still plays its note. At most 127 palette entries can be
// referenced; slots after the first entry lie in 0-127; durations up to 32767
// ticks.

constexpr int kMaxDuration = 32767;      // longest two-byte duration
constexpr int kMaxPaletteEntries = 127;  // entry numbers are signed bytes

struct PaletteEntry {
  int slot;      // pitch slot of the instrument (index into its pitch list)
  int velocity;  // 0-255, multiplies the instrument's volume
};

// Walks one pitch list: next() yields pitches until the terminator, then
// returns false with `lanes` set and the cursor past the terminator.
struct PitchListReader {
  const uint8_t* cursor;
  int32_t sum = 0;
  int lanes = 0;
  constexpr bool next(int& pitch) {
    const uint8_t byte = *cursor++;
    sum += static_cast<int8_t>(byte);
    if (sum >= 0) {
      pitch = sum;
      return true;
    }
    lanes = byte - 127;
    return false;
  }
};

struct DecodedPalette {
  int fixedLength;
  int count;                                     // entries in the stored palette
  PaletteEntry entries[kMaxPaletteEntries + 1];  // entries[n] is entry n (1-based)
};

// Reads one palette; the cursor moves past its last byte. Entries beyond
// kMaxPaletteEntries are read past (they cannot be referenced).
constexpr void readPalette(const uint8_t*& cursor, DecodedPalette& out) {
  out.fixedLength = *cursor++;
  out.count = 0;
  unsigned running = 0;
  for (int n = 1;; ++n) {
    running = (running + *cursor++) & 0xFFu;
    if (n >= 2 && running >= 128) break;  // that slot byte was the palette's last byte
    const int velocity = *cursor++;
    if (n <= kMaxPaletteEntries) out.entries[n] = PaletteEntry{static_cast<int>(running), velocity};
    out.count = n;
  }
}

// Reads one duration in ticks.
constexpr int readDuration(const uint8_t*& cursor) {
  const int b = *cursor++;
  if (b < 0x80) return b;
  return (255 - b) * 256 + *cursor++;
}

// The whole song as the synthesizer reads it. Its length in frames is the
// render's (the storage its owner gives it, SongRender::frameCapacity).
struct SongData {
  const Instrument* instruments;  // instrumentCount records
  int instrumentCount;
  const uint8_t* pitchLists;      // per instrument: first pitch, differences, terminator
  const uint8_t* palettes;
  const uint8_t* timing;
  const int8_t* notes;
};

// ---------------------------------------------------------------------------
// Constants and the state of a render

// The synthesizer's constants, the same for every song.
struct SynthConstants {
  double unitPair[2];           // 1.0, 1.0: clamp bound and the scalar one
  int32_t semitonesPerOctave;   // 12
  float randomScale;            // 2^-31: signed random word -> [-1, 1)
  float clipLevel;              // 32767: output clamp
  float baseStep;               // radians per frame of pitch 0 (16.3516 Hz)
  float feedbackStart;          // reverb feedback at the longest candidate length
  float feedbackGrowth;         // reverb feedback factor per candidate length
  float inputCoeffs[2];         // reverb input band-pass (fast, slow)
  float loopCoeffs[2];          // reverb loop band-pass (fast, slow)
  float tapGain;                // gain of each comb line into the wet mix
};
inline constexpr SynthConstants kConstants = {
    {1.0, 1.0},
    12,
    std::bit_cast<float>(0x30000000u),  // 2^-31
    32767.0f,
    std::bit_cast<float>(0x3B18AE03u),  // 2*pi*16.3516/44100
    std::bit_cast<float>(0x3F66924Du),  // 0.90066987
    std::bit_cast<float>(0x3F800108u),  // 1.0000315
    {0.36f, 0.01f},
    {0.49f, 0.01f},
    0.125f,
};

// Where a render stands in its song: the cursors of the score streams and
// the reverb's filter states.
struct SynthState {
  const Instrument* instrumentCursor;
  const uint8_t* pitchCursor;
  const uint8_t* paletteCursor;
  const uint8_t* timingCursor;
  const int8_t* noteCursor;
  int32_t mixCursor;            // frame position in the dry mix of the current lane
  double filterStates[4];       // input fast, input slow, loop fast, loop slow
};

// The state before any render: cursors at the start of `song`.
SynthState initialState(const SongData& song);

// The render object (synth/song_render.h): the song it reads, its state and
// buffers. Its owner creates it (a static object: it is large) and hands it
// to the functions below.
class SongRender;

// Sets the x87 control word to 64-bit significand, round to nearest even, all
// exceptions masked, and the SSE control register to its default (round to
// nearest, exceptions masked, subnormals kept).
void setFpuDefaultState();

// ---------------------------------------------------------------------------
// Voice synthesis

// Set-up of layer k, in extended precision.
struct LayerSetup {
  long double a;    // |r(0)|: drives both the multiplier and the decay
  long double M;    // frequency multiplier as drawn, 2^(a*layerSpread/12)
  long double H;    // M pulled towards round(M) by harmonicity
  long double S;    // layer offset in semitones, 12*log2(H)
  long double A;    // 2^(S*spectralSlope/12)
  long double amp;  // A*r(1)
  long double G;    // per-frame rotator magnitude, 4096th root of the decay factor
};
LayerSetup setupLayer(const Instrument& instrument, int layer);

// Set-up of partial j of a layer for `pitch`, in extended precision.
struct PartialSetup {
  long double T;      // offset in semitones above the note
  long double omega;  // radians per frame
  long double phi;    // starting phase
  Partial record;     // the stored record (doubles)
};
PartialSetup setupPartial(const Instrument& instrument, int layer, const LayerSetup& setup, int partial,
                          int pitch);

// Appends the K*J partials of `pitch` to `table` (layer-major); returns N.
int setupPartials(int pitch, const Instrument& instrument, Partial* table);

// Reference synthesis kernel, in double precision: `frames` mono values into
// `out`, one double per frame, or, with bothHalves, the same value into both
// halves of each two-double frame (the NoteSlots layout).
void synthesizePartials(Partial* table, int count, const Instrument& instrument, double* out,
                        int frames, bool bothHalves);

// The normaliser v = s / sqrt(((saturation-1) s^2 + N) / saturation), double.
double normalise(double s, double saturation, double partialCount);

// One pitch of an instrument: set-up into the render's partial table, then
// synthesis into the slot (noteFrames frames of two equal doubles).
void renderVoice(SongRender& render, int pitch, const Instrument& instrument, double* slot);

// ---------------------------------------------------------------------------
// Sequencing

// Reference note-mixing kernel, double precision: adds `frames` frames of the
// slot times gain times the attack/release envelope into both channels of
// `mix` starting at frame 0 of `mix`.
void mixNote(const double* slot, int frames, double gain, int envelopeFrames, float releaseSlope,
             float attackSlope, double* mix);

// Renders the instrument at the render's instrument cursor into its dry mix
// and advances all cursors past its data.
void renderInstrument(SongRender& render);

// Advances all cursors past the current instrument without rendering it.
void skipInstrument(SynthState& state);

// What renderInstrument would do, without doing it: the pitches to render
// (slot i holds pitches[i]) and the notes to mix, in mixing order, into
// storage the caller gives (room for pitchRoom pitches and noteRoom notes).
// The counts are of the whole instrument; entries beyond the room are counted
// but not stored. Advances all of `state`'s cursors past the instrument.
struct PlannedNote {
  int slot;
  int start;           // first frame in the dry mix
  double gain;         // velocity * volume
  int envelopeFrames;  // D of the envelope
};
struct InstrumentPlan {
  const Instrument* instrument;
  int* pitches;
  int pitchCount;
  PlannedNote* notes;
  int noteCount;
};
void planInstrument(SynthState& state, InstrumentPlan& plan, int* pitches, int pitchRoom, PlannedNote* notes,
                    int noteRoom);

// ---------------------------------------------------------------------------
// Reverb

// One-pole pair, extended precision; states stored back as doubles. Returns
// fast - slow of the stored states (computed in extended precision).
long double bandPass(double x, const float coefficients[2], double states[2]);

// The 64 comb lengths in the order the passes run and each pass's feedback
// gain, chosen from RandomTable (words 65537 to 68864).
struct ReverbPlan {
  int lengths[kCombCount];
  long double gains[kCombCount];
};
ReverbPlan planReverb();

// Reference kernel: one comb pass of `length` frames on one channel (0 left,
// 1 right) over `frames` frames of `dry` (interleaved stereo) added into
// `wet`, using the render's comb line and filter states. The line write is
// extended precision, the add into `wet` double.
void combPass(SongRender& render, int length, int channel, long double gain, const double* dry, double* wet,
              int frames);

// The 64 passes over `frames` frames, the render's dry mix into its wet mix.
void applyReverb(SongRender& render, int frames);

// ---------------------------------------------------------------------------
// Output

// Clamps to +-clipLevel, then rounds to nearest even.
int16_t convertSample(double v);
// output[i] = convertSample(dry[i] + wet[i]) for every sample of `frames`
// frames of the render.
void convertOutput(SongRender& render, int frames);

// The order of work above over `frames` frames, step by step on the calling
// thread alone: the reference that the threaded render is checked against.
void renderSongInOrder(SongRender& render, int frames);

// ---------------------------------------------------------------------------
// Threads and progress of the song render
//
// The render runs on several threads with the bits of the order of work
// above: the voices of instruments 0-5 in parallel, their notes mixed by
// ranges of frames (each frame receives its additions in the order above)
// into the left channel of DryMix, which the reverb's first pass follows as
// it is finished; the passes on the calling thread, hearing the left channel
// only; meanwhile the voices of instruments 6-13, their notes added into the
// right channel over a copy of the left (DryMix is mono before instrument 6),
// and the conversion right behind the last pass, which copies the right
// channel back to the left. Every thread sets its own floating-point state.

// The most threads a render uses (SongRender::setThreads).
constexpr int kMaxSongThreads = 16;

// The render keeps its plan of the whole score in static storage of these
// sizes (the song needs 71 pitches, 3113 notes and 56 envelope ramps of 5524
// doubles in all); a song beyond them is outside the render's limits.
constexpr int kMaxSongPitches = 128;   // rendered pitches, all instruments
constexpr int kMaxSongNotes = 4096;    // mixed notes, all instruments
constexpr int kMaxSongRamps = 128;     // distinct (instrument, envelope length) pairs
constexpr int kMaxRampDoubles = 16384;  // their ramps: 2 doubles per tick of the note, plus 2
struct SongPlanSize {
  int pitches, notes, ramps, rampDoubles;
};
// What a render of `song` needs of those limits, beyond them too: plans its
// score in `render`'s storage (never while it renders); its state and
// buffers stay as they are.
SongPlanSize songPlanSize(SongRender& render, const SongData& song);

// The first of the render's fixed limits that `song` exceeds over `frames`
// frames, as one line that names the limit and the figure ("4,121 notes; the
// render holds 4,096"); empty when the song fits. The limits: the render's
// storage (its frames and instruments), the plan's room above, and per
// instrument the partial table, the random table, the note
// slots its voices share, its notes' slots and the song's frames. Plans in
// `render` as songPlanSize does.
std::string songLimitExceeded(SongRender& render, const SongData& song, int frames);

enum class SongPhase {
  Instruments,  // voices and notes of instruments 0-5
  Reverb,       // the 64 passes (fraction: passes done / 64)
  Output,       // instruments 6-13 and the conversion, after the passes
  Done,
};
// Called on the thread that leads the render (the one that called
// SongRender::render, or in the background the render's first thread), at
// each step of progress (about a hundred calls per render); nullptr (the
// default) calls nothing.
using SongObserver = void (*)(SongPhase phase, float fraction, void* context);
// The share of the whole render done at (phase, fraction), 0 to 1, weighing
// the phases by their measured wall time (the reverb is most of it): one
// progress bar across the phases.
float songRenderShare(SongPhase phase, float fraction);

}  // namespace synth
