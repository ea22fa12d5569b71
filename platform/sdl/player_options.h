// player_options.h: the Linux player's command line (the exe takes none),
// read apart from SDL so that tests and the fuzzer can run it on any words.
//
//   --windowed    a 1280x720 window instead of fullscreen
//   --size WxH    the window size, or the display mode requested fullscreen
//                 (platform/option_text.h: 1 to 16384 each)
//   --mute        no audio device; the clock runs from the system timer
//   --start BEAT  begin playing at the given beat of the timeline (0 to
//                 below the end beat)
//   --stats       report start-up phase times, frames drawn and how the run
//                 ended on stderr
//   --trace       one line per frame on stderr: seconds since launch, the
//                 beat drawn, the device's position and the clock's source
//   --scale F     render the chain at F (0 < F <= 1) times the window's size
//                 and scale the picture up to the window on each swap
//   --dev         the developer mode (dev_mode.h)
//   --shaders DIR with --dev: the shaders folder watched and rebuilt from
//   --content DIR with --dev: the content folder watched
//   --frame-file FILE  with --dev: on SIGUSR1 the next frame drawn is written
//                 to FILE as a binary PPM
//   --help, -h    the usage
#pragma once
#include <string>

namespace linux_player {

struct Options {
  int width = 1280, height = 720;
  bool windowed = false;
  bool mute = false;
  float startBeat = 0.0f;
  bool stats = false;
  bool trace = false;
  float scale = 1.0f;
  bool dev = false;
  const char* shaderDir = nullptr;
  const char* contentDir = nullptr;
  const char* frameFile = nullptr;
  bool help = false;  // --help or -h: print the usage and end
};

// Reads argv[1 .. argc-1]; `endBeat` is the timeline's end, which --start
// must stay below. False with one line in `error` (without the program's
// name) on the first word refused; `options` is then not to be used.
bool parseOptions(int argc, const char* const* argv, float endBeat, Options& options, std::string& error);

// The usage lines.
const char* usage();

}  // namespace linux_player
