// score_format.h: the song's score in readable form, and the byte formats the
// synthesizer reads it in.
//
// Readable form (content/score.cpp): per instrument, in instrument order, one
// Lane per lane: a palette (a fixed note length and a list of {slot, velocity}
// entries) and a list of events {ticks, entry}. An event waits `ticks` ticks
// after it starts before the next one; entry n >= 1 plays palette entry n at
// the event's start, entry <= 0 is a rest. The last event of a lane has
// ticks 0 and still plays its note.
//
// Stored form, each store read front to back, instrument after instrument:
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
// Limits of the format: at most 127 palette entries can be referenced; slots
// after the first entry lie in 0-127; durations up to 32767 ticks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {
struct Instrument;
}

namespace score {

constexpr int kMaxDuration = 32767;      // longest two-byte duration
constexpr int kMaxPaletteEntries = 127;  // entry numbers are signed bytes

struct PaletteEntry {
  int slot;      // pitch slot of the instrument (index into its pitch list)
  int velocity;  // 0-255, multiplies the instrument's volume
};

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
// Decoding, cursor based and allocation free (the synthesizer's readers).

// Walks one pitch list: next() yields pitches until the terminator, then
// returns false with `lanes` set and the cursor past the terminator.
struct PitchListReader {
  const uint8_t* cursor;
  int32_t sum = 0;
  int lanes = 0;
  bool next(int& pitch);
};

struct DecodedPalette {
  int fixedLength;
  int count;                                   // entries in the stored palette
  PaletteEntry entries[kMaxPaletteEntries + 1];  // entries[n] is entry n (1-based)
};

// Reads one palette; the cursor moves past its last byte. Entries beyond
// kMaxPaletteEntries are read past (they cannot be referenced).
void readPalette(const uint8_t*& cursor, DecodedPalette& out);

// Reads one duration in ticks.
int readDuration(const uint8_t*& cursor);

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
