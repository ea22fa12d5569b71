// score_format.h: the song's score in readable form and its encoder into the
// stored byte formats that the synthesizer reads (declared in synth/synth.h).
//
// Readable form (content/score.cpp): per instrument, in instrument order, one
// Lane per lane: a palette (a fixed note length and a list of {slot, velocity}
// entries) and a list of events {ticks, entry}. An event waits `ticks` ticks
// after it starts before the next one; entry n >= 1 plays palette entry n at
// the event's start, entry <= 0 is a rest. The last event of a lane has
// ticks 0 and still plays its note.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/synth.h"

namespace synth {
// The song's instrument records and pitch lists (content/instruments.cpp).
extern const Instrument InstrumentTable[kInstrumentCount];
extern const uint8_t PitchLists[];
}  // namespace synth

namespace score {

using synth::DecodedPalette;
using synth::kMaxDuration;
using synth::kMaxPaletteEntries;
using synth::PaletteEntry;
using synth::PitchListReader;
using synth::readDuration;
using synth::readPalette;

struct Event {
  int ticks;  // time to the next event; 0 only on the lane's last event
  int entry;  // palette entry 1..n, or <= 0 for a rest
};

struct Lane {
  int instrument;   // 0-13; lanes appear in instrument order
  int fixedLength;  // note envelope length in ticks; 0: each note lasts its event
  std::vector<PaletteEntry> palette;
  std::vector<Event> events;
};

struct Score {
  std::vector<Lane> lanes;
};

// The song's readable score (content/score.cpp).
const Score& songScore();

// ---------------------------------------------------------------------------
// Encoding. Each returns an empty string on success, else a one-line reason.

struct StoredScore {
  std::vector<uint8_t> palettes;
  std::vector<uint8_t> timing;
  std::vector<int8_t> notes;
};

std::string encodePitchList(const std::vector<int>& pitches, int lanes, std::vector<uint8_t>& out);
std::string encodeDuration(int ticks, std::vector<uint8_t>& out);
std::string encodePalette(int fixedLength, const std::vector<PaletteEntry>& entries,
                          std::vector<uint8_t>& out);

// Encodes every lane, checking it against the instruments and the pitch lists
// (lane counts, slots below the pitch count, entries within the palette, every
// note ending inside the song).
std::string encodeScore(const Score& score, const synth::Instrument* instruments, int instrumentCount,
                        const uint8_t* pitchLists, StoredScore& out);

// ---------------------------------------------------------------------------
// Decoding

// Decodes the pitch lists of `count` instruments (for tools and tests).
struct PitchListInfo {
  std::vector<int> pitches;
  int lanes;
};
std::vector<PitchListInfo> decodePitchLists(const uint8_t* pitchLists, int count);

// ---------------------------------------------------------------------------
// The song's stores: the instrument table and pitch lists as stored, and the
// score encoded from songScore() on first use (before any render).

struct SongStores {
  const uint8_t* palettes;
  const uint8_t* timing;
  const int8_t* notes;
  size_t paletteBytes, timingBytes, noteBytes;
};
const SongStores& songStores();

}  // namespace score
