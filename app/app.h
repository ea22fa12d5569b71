// app.h: the entry sequence, above the content and the engines.
//
// The engines (synth/, player/) never name the show's data: loadContent hands
// them the content's records. Every front end (the platform layers' entry
// points, the developer tool, the tests) calls it before anything else.
#pragma once

namespace synth {
class SongRender;
}

namespace app {

// The render object of the show's song: the program's one static instance,
// whose output buffer the audio device plays. loadContent loads the song
// into it.
synth::SongRender& songRender();

// Hands the song to the song's render object and the show tables to the player.
void loadContent();

// Hands the show tables to the player only (the web edition, which plays the
// song from a file and builds no synthesizer).
void loadShow();

// The scene's kind by its pass list: "ring", "tunnel", "city", or "?".
const char* sceneKind(int scene);

// The whole run: content, random table, song render, display and GL context,
// start-up wait, programs, targets, precalculation, playback, then the frame
// loop until the show ends or Escape is pressed. Ends the process.
[[noreturn]] void runShow();

// The end of the run: playback and the frame loop, once the song is rendered
// and the graphics prepared. Ends the process.
[[noreturn]] void playShow();

}  // namespace app
