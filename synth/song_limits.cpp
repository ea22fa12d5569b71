// song_limits.cpp: the render's fixed limits, checked on a song before it
// renders (the developer mode's score reload and the tests; the shipped
// program's song is checked by its tests).
#include <string>
#include <vector>

#include "synth/song_render.h"

namespace synth {

namespace {

// 4121 -> "4,121".
std::string grouped(long long n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string ofInstrument(int k) {
  std::string text = "instrument ";
  text += std::to_string(k);
  text += ": ";
  return text;
}

// What one instrument reads beyond the plan's room: its partials, its random
// words, its voices in the note slots, its notes' slots and frames.
std::string instrumentBreach(int k, const InstrumentPlan& plan, int frames) {
  const Instrument& in = *plan.instrument;
  const long long partials = static_cast<long long>(in.layerCount) * in.partialsPerLayer;
  if (partials > kPartialCapacity)
    return ofInstrument(k) + grouped(partials) + " partials; the render holds " + grouped(kPartialCapacity);
  // Word n of layer l is RandomTable[256 l + randomBase + n], n up to 2 J + 1.
  const long long lastWord = 256LL * (in.layerCount - 1) + in.randomBase + 2LL * in.partialsPerLayer + 1;
  if (in.randomBase < 0) return ofInstrument(k) + "random base " + grouped(in.randomBase) + "; the table starts at 0";
  if (partials > 0 && lastWord >= kRandomTableSize)
    return ofInstrument(k) + "random words up to " + grouped(lastWord) + "; the table holds " + grouped(kRandomTableSize);
  if (in.noteFrames < 1) return ofInstrument(k) + "notes of " + grouped(in.noteFrames) + " frames; a note needs 1 or more";
  const long long slotFrames = static_cast<long long>(plan.pitchCount) * in.noteFrames;
  if (slotFrames > kNoteSlotFrames)
    return ofInstrument(k) + grouped(plan.pitchCount) + " voices of " + grouped(in.noteFrames) + " frames (" +
           grouped(slotFrames) + "); the note slots hold " + grouped(kNoteSlotFrames);
  for (int n = 0; n < plan.noteCount; ++n) {
    const PlannedNote& note = plan.notes[n];
    if (note.slot >= plan.pitchCount)
      return ofInstrument(k) + "a note plays slot " + std::to_string(note.slot) + " of " +
             std::to_string(plan.pitchCount) + " pitches";
    const long long end = static_cast<long long>(note.start) + in.noteFrames;
    if (note.start < 0 || end > frames)
      return ofInstrument(k) + "a note sounds to frame " + grouped(note.start < 0 ? note.start : end) +
             "; the song holds " + grouped(frames) + " frames";
  }
  return "";
}

}  // namespace

std::string songLimitExceeded(SongRender& render, const SongData& song, int frames) {
  // The storage the render's owner gave it.
  if (frames < 0 || frames > render.frameCapacity())
    return grouped(frames) + " frames; the render holds " + grouped(render.frameCapacity());
  const int count = song.instrumentCount;
  if (count < 0 || count > render.instrumentCapacity())
    return grouped(count) + " instruments; the render holds " + grouped(render.instrumentCapacity());
  // Every instrument's plan, whole: counted first, then stored.
  SynthState state = initialState(song);
  std::vector<InstrumentPlan> plans(count);
  std::vector<std::vector<int>> pitches(count);
  std::vector<std::vector<PlannedNote>> notes(count);
  long long pitchCount = 0, noteCount = 0;
  for (int k = 0; k < count; ++k) {
    const SynthState before = state;
    planInstrument(state, plans[k], nullptr, 0, nullptr, 0);
    pitches[k].resize(plans[k].pitchCount);
    notes[k].resize(plans[k].noteCount);
    state = before;
    planInstrument(state, plans[k], pitches[k].data(), plans[k].pitchCount, notes[k].data(), plans[k].noteCount);
    pitchCount += plans[k].pitchCount;
    noteCount += plans[k].noteCount;
  }

  if (pitchCount > kMaxSongPitches) return grouped(pitchCount) + " pitches; the render holds " + grouped(kMaxSongPitches);
  if (noteCount > kMaxSongNotes) return grouped(noteCount) + " notes; the render holds " + grouped(kMaxSongNotes);
  for (int k = 0; k < count; ++k) {
    const std::string breach = instrumentBreach(k, plans[k], frames);
    if (!breach.empty()) return breach;
  }
  // The envelope ramps, counted by the render's own planning (which the
  // checks above make safe to run).
  const SongPlanSize size = songPlanSize(render, song);
  if (size.ramps > kMaxSongRamps)
    return grouped(size.ramps) + " envelope ramps (instrument and length); the render holds " + grouped(kMaxSongRamps);
  if (size.rampDoubles > kMaxRampDoubles)
    return grouped(size.rampDoubles) + " doubles of envelope ramps; the render holds " + grouped(kMaxRampDoubles);
  return "";
}

}  // namespace synth
