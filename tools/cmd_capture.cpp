// demotool capture: an offline, deterministic video of the show with its
// soundtrack, encoded by the ffmpeg command line.
//
//   capture --out FILE.mp4 [--size WxH] [--fps N] [--from B] [--to B] [--crf Q] [--lossless]
//
// Frame k shows timeline time B0 + k / fps x 175 / 60 beats (B0 = --from,
// default 0), with no playback lead: the picture at beat B goes with song frame
// B x 15120. Frames are made while that time is below B1 (--to, default
// the end of the show). The soundtrack is the song render's output cut to song frames
// [round(B0 x 15120), round(B1 x 15120)), so its length is the range's length
// to the sample; the video's length is the frame count / fps, which overshoots
// it by less than one frame.
//
// Encoding: H.264 in yuv420p (even sizes only), quality --crf (default 18),
// with AAC audio at 256 kbit/s; --lossless gives lossless RGB H.264
// (libx264rgb, -qp 0), so the decoded frames are the rendered bytes, with FLAC
// audio, so the decoded soundtrack is the song's samples. Any container ffmpeg
// knows from the file name's extension serves (mp4, mkv, mov).
//
// Progress (frames done, rate, time left) goes to stderr: redrawn in place on
// a terminal, a line every 10 seconds otherwise.
//
// ffmpeg is started with an argument array, never a shell
// (tools/support/process.h): raw RGB frames go to its standard input, the soundtrack is a temporary raw
// s16le file written before it starts. The song renders on a second thread
// while the graphics are prepared. Rendering is deterministic (fixed times, no
// clock), so two captures of one range give the same frames.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/process.h"
#include "app/session.h"
#include "app/song.h"
#include "app/startup.h"
#include "content/show_record.h"
#include "platform/headless/headless.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/platform.h"
#include "player/show.h"
#include "player/timeline.h"
#include "synth/synth.h"
#include "tools/demotool.h"
#include "tools/song_progress.h"
#include "tools/support/gl_read.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

// A temporary file removed when this goes out of scope.
struct TempFile {
  std::string path;
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

// Writes song frames [first, end) as raw little-endian s16 stereo.
bool writeSoundtrack(TempFile& file, long first, long end, std::string& error) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/demotool-capture-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = "cannot create a temporary file for the soundtrack in " + pattern.substr(0, pattern.rfind('/'));
    return false;
  }
  file.path = name.data();
  FILE* out = fdopen(fd, "wb");
  if (!out) close(fd);
  // The samples are little-endian int16 in memory on every build target.
  const bool ok = out && std::fwrite(app::songRender().output + 2 * first, 4, size_t(end - first), out) == size_t(end - first);
  if (!out || std::fclose(out) != 0 || !ok) {
    error = "cannot write the soundtrack to " + file.path;
    return false;
  }
  return true;
}

std::string formatSeconds(double s) {
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%dh%02dm", int(s / 3600), int(std::fmod(s, 3600) / 60));
  else if (s >= 60)
    std::snprintf(text, sizeof text, "%dm%02ds", int(s / 60), int(std::fmod(s, 60)));
  else
    std::snprintf(text, sizeof text, "%ds", int(s + .5));
  return text;
}

int runCapture(int argc, char** argv) {
  demotool::Options options(argc, argv, {"lossless"});
  if (!options.ok() || !options.onlyKnown({"out", "size", "fps", "from", "to", "crf", "lossless"}))
    return demotool::fail(options.error());
  if (!options.has("out")) return demotool::fail("capture needs --out FILE.mp4");
  int width = 1280, height = 720;
  if (options.has("size") && !options.size("size", width, height)) return demotool::fail(options.error());
  const long fps = options.integer("fps", 60);
  const double from = options.number("from", 0);
  const double to = options.number("to", showrecord::kEndBeat);
  const long crf = options.integer("crf", 18);
  const bool lossless = options.has("lossless");
  if (!options.ok()) return demotool::fail(options.error());
  if (fps < 1 || fps > 1000) return demotool::fail("--fps must be a whole number from 1 to 1000");
  if (!(from >= 0) || !(to <= showrecord::kEndBeat) || !(from < to))
    return demotool::fail("--from and --to must satisfy 0 <= from < to <= " +
                          demotool::shortNumber(showrecord::kEndBeat) + " (beats)");
  if (lossless && options.has("crf")) return demotool::fail("--crf and --lossless exclude each other");
  if (crf < 0 || crf > 51) return demotool::fail("--crf must be 0 to 51");
  if (!lossless && (width % 2 != 0 || height % 2 != 0))
    return demotool::fail("H.264 in yuv420p needs an even width and height (or use --lossless)");

  // Before any costly work: ffmpeg must be there.
  const std::string ffmpeg = app::findOnPath("ffmpeg");
  if (ffmpeg.empty())
    return demotool::fail("ffmpeg was not found on PATH; capture encodes through it (Debian: apt-get install ffmpeg)");

  // An unwritable destination fails now rather than after the song render.
  const std::string out = options.get("out");
  std::string error;
  if (!demotool::checkOutput(out, &error)) return demotool::fail(error);

  // Frame times, in double and then rounded to the float the show works in.
  std::vector<float> times;
  for (long k = 0;; ++k) {
    const double t = from + double(k) / double(fps) * songtime::kBeatsPerSecond;
    // A time just below the end beat may round up to it as a float: no picture there.
    if (t >= to || float(t) >= showrecord::kEndBeat) break;
    times.push_back(float(t));
  }
  app::SongRequest request{.fromBeat = from, .toBeat = to};
  app::SongPart soundtrackPart;
  if (!app::songPart(request, soundtrackPart)) return demotool::fail("--from must lie before --to, inside the song");

  const bool tty = isatty(2);
  std::fprintf(stderr, "capture: rendering the song and preparing the graphics...\n");
  // On a terminal the song's progress line; the graphics are prepared beside it.
  demotool::SongProgress progress("capture: song");
  progress.follow(request);
  std::thread song([&request, &soundtrackPart] { app::renderSong(request, soundtrackPart); });
  headless::setScreenSize(width, height);
  app::startUp({.first = app::Phase::Display, .wait = false});
  app::seekTo(times[0]);
  song.join();
  progress.stop();

  TempFile soundtrack;
  if (!writeSoundtrack(soundtrack, soundtrackPart.first, soundtrackPart.end, error)) return demotool::fail(error);
  // ffmpeg writes a temporary file beside the destination (removed on any
  // failure), which replaces the destination once the video is complete.
  TempFile video;
  video.path = demotool::createBeside(out, &error);
  if (video.path.empty()) return demotool::fail(error);

  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::vector<std::string> args = {
      "-hide_banner", "-loglevel", "error", "-y",
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", std::to_string(fps), "-i", "pipe:0",
      "-f", "s16le", "-ar", std::to_string(songtime::kFramesPerSecond), "-ac", "2", "-i", soundtrack.path,
      "-map", "0:v", "-map", "1:a"};
  if (lossless) {
    args.insert(args.end(), {"-c:v", "libx264rgb", "-qp", "0", "-pix_fmt", "rgb24", "-c:a", "flac"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-crf", std::to_string(crf), "-pix_fmt", "yuv420p", "-c:a",
                             "aac", "-b:a", "256k"});
  }
  // FLAC in MP4 is still flagged experimental by older ffmpeg releases.
  args.insert(args.end(), {"-strict", "experimental", video.path});

  args.insert(args.begin(), "ffmpeg");
  app::ChildProcess::Launch launch;
  launch.argv = args;
  launch.pipeInput = true;
  app::ChildProcess encoder;
  if (!encoder.start(launch, &error)) return demotool::fail(error);

  const auto start = std::chrono::steady_clock::now();
  double lastReport = -1;
  for (size_t k = 0; k < times.size(); ++k) {
    show::drawFrame(times[k]);
    const demotool::Image frame = demotool::readImage(0, -1, width, height);
    if (!encoder.send(frame.rgb.data(), frame.rgb.size())) {
      std::string reason;
      encoder.finish(&reason);
      return demotool::fail("ffmpeg stopped reading frames (" + (reason.empty() ? "closed its input" : reason) +
                            ")");
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // On a terminal one line redrawn twice a second; in a log a line every 10 s.
    const bool last = k + 1 == times.size();
    if (elapsed - lastReport >= (tty ? .5 : 10.0) || (tty && last)) {
      lastReport = elapsed;
      const double rate = double(k + 1) / std::max(elapsed, 1e-9);
      std::fprintf(stderr, "%scapture: frame %zu of %zu, %.2f frames/s, %s left%s", tty ? "\r" : "", k + 1,
                   times.size(), rate, formatSeconds(double(times.size() - k - 1) / rate).c_str(),
                   tty ? "   " : "\n");
    }
  }
  if (tty) std::fprintf(stderr, "\n");
  if (!encoder.finish(&error)) return demotool::fail(error);
  const bool committed = demotool::commitOutput(video.path, out, true, &error);
  video.path.clear();
  if (!committed) return demotool::fail(error);
  std::printf("frames: %zu\nfps: %ld\nsamples: %d\n", times.size(), fps, soundtrackPart.end - soundtrackPart.first);
  return 0;
}

const demotool::Command reg{"capture",
                            "capture --out FILE.mp4 [--size WxH] [--fps N] [--from B] [--to B] [--crf Q] [--lossless]",
                            &runCapture};

}  // namespace
