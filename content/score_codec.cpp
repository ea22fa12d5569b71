// score_codec.cpp: packs the readable score into the stored byte formats and
// reads those formats back (see score_format.h for both).
#include <cstdio>
#include <cstdlib>

#include "content/score_format.h"
#include "synth/synth.h"

namespace score {

namespace {

// Builds the "lane N (instrument K): " prefix that every per-lane error from encodeScore starts
// with.
std::string lanePrefix(int laneIndex, const Lane& lane) {
  return "lane " + std::to_string(laneIndex) + " (instrument " + std::to_string(lane.instrument) + "): ";
}

}  // namespace

// Each byte is the signed step from the previous pitch, starting from 0; for example, pitches 60,
// 64, 62 store 60, 4 and 0xFE (-2). Bytes are appended as they pass, so on an error out keeps the
// steps already written.
std::string encodePitchList(const std::vector<int>& pitches, int lanes, std::vector<uint8_t>& out) {
  if (lanes < 1 || lanes > 128) return "lane count " + std::to_string(lanes) + " outside 1-128";
  int previous = 0;
  for (int p : pitches) {
    if (p < 0) return "negative pitch " + std::to_string(p);
    const int delta = p - previous;
    if (delta < -128 || delta > 127) return "pitch step " + std::to_string(delta) + " does not fit a byte";
    out.push_back(static_cast<uint8_t>(delta));
    previous = p;
  }
  // The terminator's unsigned value is lanes + 127; as a signed byte it must
  // take the running sum below zero.
  const int terminator = lanes + 127;
  // With 1 lane the terminator is 128, read as -128, so the last pitch may be up to 127; with 128
  // lanes it is 255, read as -1, so the last pitch must be 0.
  if (previous + static_cast<int8_t>(static_cast<uint8_t>(terminator)) >= 0)
    return "last pitch " + std::to_string(previous) + " too high for a terminator of " +
           std::to_string(lanes) + " lanes";
  out.push_back(static_cast<uint8_t>(terminator));
  return "";
}

// Values 0-127 take one byte. Larger values take two: first 255 - (ticks >> 8), which is 128-255
// because ticks >> 8 is at most 127, then the low byte. For example, 300 ticks gives 254 and 44.
std::string encodeDuration(int ticks, std::vector<uint8_t>& out) {
  if (ticks < 0 || ticks > kMaxDuration) return "duration " + std::to_string(ticks) + " outside 0-32767";
  if (ticks < 0x80) {
    out.push_back(static_cast<uint8_t>(ticks));
  } else {
    out.push_back(static_cast<uint8_t>(255 - (ticks >> 8)));
    out.push_back(static_cast<uint8_t>(ticks & 0xFF));
  }
  return "";
}

// Layout: the fixedLength byte, then two bytes per entry, then 0x80 as the end. Each entry's first
// byte is its slot (absolute for the first entry, otherwise the step from the previous slot,
// wrapped into a byte) and its second is the velocity. For example, slots 3 and 5 store 3 and 2.
std::string encodePalette(int fixedLength, const std::vector<PaletteEntry>& entries,
                          std::vector<uint8_t>& out) {
  if (fixedLength < 0 || fixedLength > 255) return "fixedLength " + std::to_string(fixedLength) + " outside 0-255";
  if (entries.empty()) return "palette without entries";
  if (static_cast<int>(entries.size()) > kMaxPaletteEntries)
    return "palette of " + std::to_string(entries.size()) + " entries (at most 127)";
  out.push_back(static_cast<uint8_t>(fixedLength));
  int previous = 0;
  for (size_t n = 0; n < entries.size(); ++n) {
    const PaletteEntry& e = entries[n];
    // Entry 1's slot byte is never read as the end, but the decoder's running
    // value of later entries must stay below 128, so every slot does.
    if (e.slot < 0 || e.slot > 127) return "slot " + std::to_string(e.slot) + " outside 0-127";
    if (e.velocity < 0 || e.velocity > 255) return "velocity " + std::to_string(e.velocity) + " outside 0-255";
    out.push_back(static_cast<uint8_t>(n == 0 ? e.slot : e.slot - previous));
    out.push_back(static_cast<uint8_t>(e.velocity));
    previous = e.slot;
  }
  out.push_back(0x80);  // running value becomes previous + 128, in 128-255
  return "";
}

// Goes through the instruments in order; each pitch list's lane count says how many of the next
// score lanes belong to that instrument. Each lane appends its palette to out.palettes, one
// duration per event to out.timing and one note byte per event to out.notes. Because out is reset
// first, on an error it holds only what came before the failing check.
std::string encodeScore(const Score& score, const synth::Instrument* instruments, int instrumentCount,
                        const uint8_t* pitchLists, StoredScore& out) {
  out = StoredScore{};
  const std::vector<PitchListInfo> lists = decodePitchLists(pitchLists, instrumentCount);
  size_t laneIndex = 0;
  for (int k = 0; k < instrumentCount; ++k) {
    const synth::Instrument& in = instruments[k];
    const int pitchCount = static_cast<int>(lists[k].pitches.size());
    // An instrument's pitch count times its noteFrames must fit in synth::kNoteSlotFrames, counted
    // in 64 bits so the product cannot wrap.
    if (static_cast<int64_t>(pitchCount) * in.noteFrames > synth::kNoteSlotFrames)
      return "instrument " + std::to_string(k) + ": pitches do not fit the note slots";
    for (int l = 0; l < lists[k].lanes; ++l, ++laneIndex) {
      if (laneIndex >= score.lanes.size())
        return "instrument " + std::to_string(k) + " needs " + std::to_string(lists[k].lanes) +
               " lanes, the score ends first";
      const Lane& lane = score.lanes[laneIndex];
      const std::string where = lanePrefix(static_cast<int>(laneIndex), lane);
      if (lane.instrument != k) return where + "expected a lane of instrument " + std::to_string(k);
      for (const PaletteEntry& e : lane.palette)
        if (e.slot >= pitchCount)
          return where + "slot " + std::to_string(e.slot) + " but only " + std::to_string(pitchCount) +
                 " pitches";
      std::string error = encodePalette(lane.fixedLength, lane.palette, out.palettes);
      if (!error.empty()) return where + error;
      if (lane.events.empty()) return where + "no events";
      // Start frame of the current event, so that each played note must end (start + noteFrames)
      // within synth::kSongFrames; rests are not held to this.
      int64_t frame = 0;
      for (size_t i = 0; i < lane.events.size(); ++i) {
        const Event& ev = lane.events[i];
        const bool last = i + 1 == lane.events.size();
        const std::string at = where + "event " + std::to_string(i) + ": ";
        // Exactly the last event has 0 ticks; a zero anywhere else, or a nonzero last event, is
        // rejected.
        if (last != (ev.ticks == 0))
          return at + (last ? "the last event must have 0 ticks" : "0 ticks before the last event");
        if (ev.entry > static_cast<int>(lane.palette.size()))
          return at + "entry " + std::to_string(ev.entry) + " beyond the palette";
        if (ev.entry >= 1 && frame + in.noteFrames > synth::kSongFrames)
          return at + "note ends after the song";
        error = encodeDuration(ev.ticks, out.timing);
        if (!error.empty()) return at + error;
        // Rests (entry <= 0) are stored as 0, so note bytes are 0 or 1 up to the palette size.
        out.notes.push_back(static_cast<int8_t>(ev.entry >= 1 ? ev.entry : 0));
        frame += static_cast<int64_t>(ev.ticks) * synth::kFramesPerTick;
      }
    }
  }
  // Score lanes left over after every instrument has taken its count are an error.
  if (laneIndex != score.lanes.size())
    return "the score has " + std::to_string(score.lanes.size()) + " lanes, the pitch lists " +
           std::to_string(laneIndex);
  return "";
}

// The lists follow one another in a single stream, read by one reader. Resetting sum to 0 for each
// list matches the encoder's start from 0, and lanes is what the reader reports at that list's
// terminator.
std::vector<PitchListInfo> decodePitchLists(const uint8_t* pitchLists, int count) {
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

// Encodes the song on the first call only; an encoding error prints its reason to stderr and
// aborts. The returned pointers point into the static StoredScore, so they stay valid for the rest
// of the run.
const SongStores& songStores() {
  static const StoredScore stored = [] {
    StoredScore s;
    const std::string error =
        encodeScore(songScore(), synth::InstrumentTable, synth::kInstrumentCount, synth::PitchLists, s);
    if (!error.empty()) {
      std::fprintf(stderr, "song score: %s\n", error.c_str());
      std::abort();
    }
    return s;
  }();
  static const SongStores stores{stored.palettes.data(), stored.timing.data(), stored.notes.data(),
                                 stored.palettes.size(), stored.timing.size(), stored.notes.size()};
  return stores;
}

}  // namespace score
