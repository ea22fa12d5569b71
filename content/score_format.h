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
#include <concepts>
#include <ostream>
#include <string>
#include <vector>

#include "content/instruments.h"
#include "content/song_size.h"
#include "synth/synth.h"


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
  int instrument;   // 0 to the count - 1; lanes appear in instrument order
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

// The pitch lists of `count` instruments, decoded (decodePitchLists).
struct PitchListInfo {
  std::vector<int> pitches;
  int lanes;
};

// ---------------------------------------------------------------------------
// The codec, usable at compile time. The encoders check what they write
// (encodeScore: lane counts, slots below the pitch count, entries within the
// palette, every note ending inside the song) and return an empty Reason on
// success, else a one-line reason.

// A one-line reason in a fixed buffer (a std::string cannot be returned from
// a compile-time evaluation here); longer text is cut.
class Reason {
 public:
  constexpr Reason() = default;
  constexpr Reason(const char* text) { add(text); }

  constexpr Reason& add(const char* text) {
    while (*text != 0 && length_ < kCapacity) text_[length_++] = *text++;
    return *this;
  }
  constexpr Reason& add(const Reason& other) { return add(other.text_); }
  template <std::integral T>
  constexpr Reason& add(T value) {
    char digits[24] = {};
    int n = 0;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (negative) add("-");
    while (n > 0 && length_ < kCapacity) text_[length_++] = digits[--n];
    return *this;
  }

  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* c_str() const { return text_; }
  operator std::string() const { return text_; }
  friend constexpr bool operator==(const Reason& r, const char* text) {
    int i = 0;
    while (i < r.length_ && text[i] == r.text_[i]) ++i;
    return i == r.length_ && text[i] == 0;
  }
  friend std::ostream& operator<<(std::ostream& out, const Reason& r) { return out << r.text_; }

 private:
  static constexpr int kCapacity = 159;
  char text_[kCapacity + 1] = {};
  int length_ = 0;
};

// The parts (texts, numbers, reasons) joined into one reason.
template <typename... Parts>
constexpr Reason reason(const Parts&... parts) {
  Reason r;
  (r.add(parts), ...);
  return r;
}

constexpr std::vector<PitchListInfo> decodePitchLists(const uint8_t* pitchLists, int count) {
  std::vector<PitchListInfo> lists(count);
  PitchListReader reader{pitchLists};
  for (PitchListInfo& info : lists) {
    reader.sum = 0;
    int pitch;
    while (reader.next(pitch)) info.pitches.push_back(pitch);
    info.lanes = reader.lanes;
  }
  return lists;
}

constexpr Reason encodePitchList(const std::vector<int>& pitches, int lanes, std::vector<uint8_t>& out) {
  if (lanes < 1 || lanes > 128) return reason("lane count ", lanes, " outside 1-128");
  int previous = 0;
  for (int p : pitches) {
    if (p < 0) return reason("negative pitch ", p);
    const int delta = p - previous;
    if (delta < -128 || delta > 127) return reason("pitch step ", delta, " does not fit a byte");
    out.push_back(static_cast<uint8_t>(delta));
    previous = p;
  }
  // The terminator's unsigned value is lanes + 127; as a signed byte it must
  // take the running sum below zero.
  const int terminator = lanes + 127;
  if (previous + static_cast<int8_t>(static_cast<uint8_t>(terminator)) >= 0)
    return reason("last pitch ", previous, " too high for a terminator of ", lanes, " lanes");
  out.push_back(static_cast<uint8_t>(terminator));
  return {};
}

constexpr Reason encodeDuration(int ticks, std::vector<uint8_t>& out) {
  if (ticks < 0 || ticks > kMaxDuration) return reason("duration ", ticks, " outside 0-32767");
  if (ticks < 0x80) {
    out.push_back(static_cast<uint8_t>(ticks));
  } else {
    out.push_back(static_cast<uint8_t>(255 - (ticks >> 8)));
    out.push_back(static_cast<uint8_t>(ticks & 0xFF));
  }
  return {};
}

constexpr Reason encodePalette(int fixedLength, const std::vector<PaletteEntry>& entries, std::vector<uint8_t>& out) {
  if (fixedLength < 0 || fixedLength > 255) return reason("fixedLength ", fixedLength, " outside 0-255");
  if (entries.empty()) return "palette without entries";
  if (static_cast<int>(entries.size()) > kMaxPaletteEntries)
    return reason("palette of ", entries.size(), " entries (at most 127)");
  out.push_back(static_cast<uint8_t>(fixedLength));
  int previous = 0;
  for (size_t n = 0; n < entries.size(); ++n) {
    const PaletteEntry& e = entries[n];
    // Entry 1's slot byte is never read as the end, but the decoder's running
    // value of later entries must stay below 128, so every slot does.
    if (e.slot < 0 || e.slot > 127) return reason("slot ", e.slot, " outside 0-127");
    if (e.velocity < 0 || e.velocity > 255) return reason("velocity ", e.velocity, " outside 0-255");
    out.push_back(static_cast<uint8_t>(n == 0 ? e.slot : e.slot - previous));
    out.push_back(static_cast<uint8_t>(e.velocity));
    previous = e.slot;
  }
  out.push_back(0x80);  // running value becomes previous + 128, in 128-255
  return {};
}

// A song of `songFrames` frames (the demo's song by default): every note
// ends within it.
constexpr Reason encodeScore(const Score& score, const synth::Instrument* instruments, int instrumentCount,
                             const uint8_t* pitchLists, StoredScore& out, int songFrames = content::kSongFrames) {
  out = StoredScore{};
  const std::vector<PitchListInfo> lists = decodePitchLists(pitchLists, instrumentCount);
  // The lanes' instruments against the pitch lists' lane counts before any
  // encoding, so that a score and instruments that disagree (an instrument
  // added to one and not the other) stop at once with both named.
  size_t laneIndex = 0;
  for (int k = 0; k < instrumentCount; ++k) {
    size_t lanes = 0;
    while (laneIndex < score.lanes.size() && score.lanes[laneIndex].instrument == k) ++laneIndex, ++lanes;
    if (static_cast<int>(lanes) != lists[k].lanes)
      return reason("instrument ", k, " has ", lists[k].lanes, " lanes in its pitch list and ", lanes,
                    " in the score");
  }
  if (laneIndex != score.lanes.size())
    return reason("lane ", laneIndex, " is of instrument ", score.lanes[laneIndex].instrument, ", after the last (",
                  instrumentCount - 1, ") or out of order");
  laneIndex = 0;
  for (int k = 0; k < instrumentCount; ++k) {
    const synth::Instrument& in = instruments[k];
    const int pitchCount = static_cast<int>(lists[k].pitches.size());
    if (static_cast<int64_t>(pitchCount) * in.noteFrames > synth::kNoteSlotFrames)
      return reason("instrument ", k, ": pitches do not fit the note slots");
    for (int l = 0; l < lists[k].lanes; ++l, ++laneIndex) {
      if (laneIndex >= score.lanes.size())
        return reason("instrument ", k, " needs ", lists[k].lanes, " lanes, the score ends first");
      const Lane& lane = score.lanes[laneIndex];
      const Reason where = reason("lane ", laneIndex, " (instrument ", lane.instrument, "): ");
      if (lane.instrument != k) return reason(where, "expected a lane of instrument ", k);
      for (const PaletteEntry& e : lane.palette)
        if (e.slot >= pitchCount) return reason(where, "slot ", e.slot, " but only ", pitchCount, " pitches");
      Reason error = encodePalette(lane.fixedLength, lane.palette, out.palettes);
      if (!error.empty()) return reason(where, error);
      if (lane.events.empty()) return reason(where, "no events");
      int64_t frame = 0;
      for (size_t i = 0; i < lane.events.size(); ++i) {
        const Event& ev = lane.events[i];
        const bool last = i + 1 == lane.events.size();
        const Reason event = reason(where, "event ", i, ": ");
        if (last != (ev.ticks == 0))
          return reason(event, last ? "the last event must have 0 ticks" : "0 ticks before the last event");
        if (ev.entry > static_cast<int>(lane.palette.size()))
          return reason(event, "entry ", ev.entry, " beyond the palette");
        if (ev.entry >= 1 && frame + in.noteFrames > songFrames) return reason(event, "note ends after the song");
        error = encodeDuration(ev.ticks, out.timing);
        if (!error.empty()) return reason(event, error);
        out.notes.push_back(static_cast<int8_t>(ev.entry >= 1 ? ev.entry : 0));
        frame += static_cast<int64_t>(ev.ticks) * synth::kFramesPerTick;
      }
    }
  }
  if (laneIndex != score.lanes.size())
    return reason("the score has ", score.lanes.size(), " lanes, the pitch lists ", laneIndex);
  return {};
}

// ---------------------------------------------------------------------------
// The song's score streams, packed from the composition at compile time
// (content/composition.cpp).

struct SongStores {
  const uint8_t* palettes;
  const uint8_t* timing;
  const int8_t* notes;
  size_t paletteBytes, timingBytes, noteBytes;
};
const SongStores& songStores();

}  // namespace score
