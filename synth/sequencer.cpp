// sequencer.cpp: pre-renders an instrument's pitches and mixes its notes.
//
// Each lane restarts at frame 0 of the dry mix and walks its events; every note is
// a copy of a pre-rendered pitch scaled by velocity*volume and shaped by a
// linear attack and release, added to both channels.
#include "synth/song_render.h"

namespace synth {

namespace {

// Walks the current instrument's data: voice(pitch, slot) for each pitch in
// slot order, then note(slot, startFrame, gain, envelopeFrames) for each note
// in the order of mixing; advances all of `state`'s cursors.
template <class Voice, class Note>
void walkInstrument(SynthState& state, Voice voice, Note note) {
  const Instrument& in = *state.instrumentCursor;
  DecodedPalette palette;  // the lane being played
  PitchListReader pitches{state.pitchCursor};
  int pitch = 0;
  for (int slot = 0; pitches.next(pitch); ++slot) voice(pitch, slot);
  state.pitchCursor = pitches.cursor;

  for (int lane = 0; lane < pitches.lanes; ++lane) {
    state.mixCursor = 0;
    readPalette(state.paletteCursor, palette);
    for (;;) {
      const int ticks = readDuration(state.timingCursor);
      const int entry = *state.noteCursor++;
      if (entry >= 1) {
        const PaletteEntry& e = palette.entries[entry];
        const double gain = static_cast<double>(e.velocity) * static_cast<double>(in.volume);
        const int envelopeFrames =
            (palette.fixedLength != 0 ? palette.fixedLength : ticks) * kFramesPerTick;
        note(e.slot, state.mixCursor, gain, envelopeFrames);
      }
      state.mixCursor += ticks * kFramesPerTick;
      if (ticks == 0) break;  // the last event of the lane (its note has played)
    }
  }
  ++state.instrumentCursor;
}

}  // namespace

// All of the note arithmetic is double precision (SSE2 on both builds): the
// ramps r and a, the clamp, sample*gain*envelope and the add into DryMix.
void mixNote(const double* slot, int frames, double gain, int envelopeFrames, float releaseSlope,
             float attackSlope, double* mix) {
  const double one = kConstants.unitPair[0];
  const double release = releaseSlope;
  const double attack = attackSlope;
  double r = one - static_cast<double>(envelopeFrames) * release;
  double a = 0.0;
  for (int t = 0; t < frames; ++t) {
    // The slot and the song-length mix stream from memory: ask for them
    // 512 frames (8 KB) ahead. A hint only; the arithmetic is untouched.
    __builtin_prefetch(mix + 2 * static_cast<size_t>(t) + 1024, 1);
    __builtin_prefetch(slot + 2 * static_cast<size_t>(t) + 1024);
    double env = r < a ? r : a;
    env = env > 0.0 ? env : 0.0;
    env = env < one ? env : one;
    mix[2 * t] += slot[2 * t] * gain * env;
    mix[2 * t + 1] += slot[2 * t + 1] * gain * env;
    r += release;
    a += attack;
  }
}

void renderInstrument(SongRender& render) {
  const Instrument& in = *render.state.instrumentCursor;
  const size_t slotDoubles = 2 * static_cast<size_t>(in.noteFrames);
  double* slots = render.noteSlots;
  walkInstrument(
      render.state, [&](int pitch, int slot) { renderVoice(render, pitch, in, slots + slot * slotDoubles); },
      [&](int slot, int start, double gain, int envelopeFrames) {
        mixNote(slots + slot * slotDoubles, in.noteFrames, gain, envelopeFrames, in.releaseSlope, in.attackSlope,
                render.dry + 2 * static_cast<size_t>(start));
      });
}

void skipInstrument(SynthState& state) {
  walkInstrument(state, [](int, int) {}, [](int, int, double, int) {});
}

void planInstrument(SynthState& state, InstrumentPlan& plan, int* pitches, int pitchRoom, PlannedNote* notes,
                    int noteRoom) {
  plan.instrument = state.instrumentCursor;
  plan.pitches = pitches;
  plan.notes = notes;
  plan.pitchCount = 0;
  plan.noteCount = 0;
  walkInstrument(
      state,
      [&](int pitch, int) {
        if (plan.pitchCount < pitchRoom) pitches[plan.pitchCount] = pitch;
        ++plan.pitchCount;
      },
      [&](int slot, int start, double gain, int envelopeFrames) {
        if (plan.noteCount < noteRoom) notes[plan.noteCount] = {slot, start, gain, envelopeFrames};
        ++plan.noteCount;
      });
}

}  // namespace synth
