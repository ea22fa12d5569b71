/*
 * Runs the show: loads the content and starts up, then plays the song and draws frames at the
 * clock's beat. The process exits when drawFrame reports the end or Escape is pressed.
 */
#include "app/app.h"
#include "app/startup.h"
#include "content/song_size.h"

#include "player/platform.h"
#include "player/show.h"
#include "synth/clock.h"
#include "synth/song_render.h"

namespace app {

void runShow() {
  loadContent();
  startUp();
  playShow();
}

void playShow() {
  synth::startPlayback(songRender().output, content::kSongBytes);
  for (;;) {
    platform::pumpMessages();
    const float t = synth::beatsFromClock(synth::songClock());
    if (!show::drawFrame(t)) platform::exitProcess(0);
    platform::swapBuffers();
    if (platform::escapePressed()) platform::exitProcess(0);
  }
}

}  // namespace app
