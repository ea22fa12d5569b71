// demotool capture: an offline, deterministic video of the show with its
// soundtrack, encoded by the ffmpeg command line.
//
//   capture --out FILE.mp4 [--size WxH] [--fps N] [--from B] [--to B] [--crf Q] [--lossless]
//
// Frame k shows timeline time B0 + k / fps x 175 / 60 beats (B0 = --from,
// default 0), with no playback lead: the picture at beat B goes with song frame
// B x 15120. Frames are made while that time is below B1 (--to, default
// the end of the show). The soundtrack is OutputBuffer cut to song frames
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
// ffmpeg is started with posix_spawn and an argument array (never a shell):
// raw RGB frames go to its standard input, the soundtrack is a temporary raw
// s16le file written before it starts. The song renders on a second thread
// while the graphics are prepared. Rendering is deterministic (fixed times, no
// clock), so two captures of one range give the same frames.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

extern char** environ;

namespace {


// Full path of an executable found on PATH, or "" when there is none.
std::string findOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");  // "" is "."
    const std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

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
  // The samples are little-endian int16 in memory on every build target.
  const bool ok = writeAll(fd, synth::OutputBuffer + 2 * first, size_t(end - first) * 4);
  if (close(fd) != 0 || !ok) {
    error = "cannot write the soundtrack to " + file.path;
    return false;
  }
  return true;
}

// ffmpeg reading raw frames on a pipe; owns the child process.
class Encoder {
 public:
  ~Encoder() {
    if (pipe_ >= 0) close(pipe_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  bool start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = std::string("cannot make a pipe: ") + std::strerror(errno);
      return false;
    }
    // The write end stays with us: close-on-exec keeps it out of the child.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
      close(fds[1]);
      pid_ = -1;
      error = "cannot start " + program + ": " + std::strerror(rc);
      return false;
    }
    pipe_ = fds[1];
    return true;
  }

  bool send(const uint8_t* data, size_t size) { return writeAll(pipe_, data, size); }

  // Closes the pipe and waits; the reason in `error` when ffmpeg failed.
  bool finish(std::string& error) {
    close(pipe_);
    pipe_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = WIFEXITED(status) ? "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status))
                              : "ffmpeg ended by signal " + std::to_string(WTERMSIG(status));
    return false;
  }

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
};

// The picture on the window (framebuffer 0) as 8-bit RGB, top row first.
void readWindow(int width, int height, std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::core11.readPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  const size_t stride = size_t(width) * 3;
  rgb.resize(rows.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgb[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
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
  const std::string ffmpeg = findOnPath("ffmpeg");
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

  // A dead ffmpeg must show up as a failed write, not end this process.
  signal(SIGPIPE, SIG_IGN);
  Encoder encoder;
  if (!encoder.start(ffmpeg, args, error)) return demotool::fail(error);

  std::vector<uint8_t> rgb;
  const auto start = std::chrono::steady_clock::now();
  double lastReport = -1;
  for (size_t k = 0; k < times.size(); ++k) {
    show::drawFrame(times[k]);
    readWindow(width, height, rgb);
    if (!encoder.send(rgb.data(), rgb.size())) {
      std::string reason;
      encoder.finish(reason);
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
  if (!encoder.finish(error)) return demotool::fail(error);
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
