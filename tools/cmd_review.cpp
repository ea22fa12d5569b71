// demotool review: the picture report.
//
//   review [--size WxH] [--from B] [--to B] [--every BEATS] [--offset F]
//          [--song FILE.wav] [--ocr-every BEATS] [--ocr-dir DIR] [--sheet FILE.png]
//
// Renders the final picture at from + offset, from + offset + every, ... below
// `to` (default: the middle of every beat of the show) at a small
// size (default 160x90) and prints:
//   - per scene: frames measured, the median and the 10th and 90th percentiles
//     of the luma of all its pixels (Rec. 709 weights on the 8-bit picture,
//     0 to 255), the median over the middle third of the scene, the share of
//     near-black pixels (luma < 8) and the number of dark frames (more than
//     60 % of their pixels near black);
//   - every dark frame outside the scenes dark by design (the show record's
//     opening scenes) with the grade's fade to black (the share of black its
//     fade uniform mixes in) and slide at its time: a frame is a designed fade
//     when the fade is at least .5 or the picture slides;
//   - per 8-beat block the mean frame luma and the song's RMS level, and the
//     Pearson correlation of the two over the blocks measured (the song is
//     rendered, or read from --song, a 16-bit stereo 44100 Hz WAV of it);
//   - for the scenes that show the text screen (the record's text pages), the
//     words tesseract reads on the final 1280x720 frame in grey at their start
//     + offset, + ocr-every, ... and how many of the page's words it got right.
// --sheet writes a contact sheet of the measured frames, sixteen beats to a
// row, each labelled with its beat, scene and median luma, with a bar under
// the dark ones (red: not a designed fade; blue: a designed fade). --ocr-dir
// keeps the grey frames given to tesseract. --ocr-every 0 skips the OCR.
//
// The OCR frames are rendered by a child process with its own 1280x720
// context while this process measures at the small size.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/process.h"
#include "app/song.h"
#include "content/font_text.h"
#include "content/show_record.h"
#include "content/song_size.h"
#include "player/timeline.h"
#include "synth/song_time.h"
#include "synth/synth.h"
#include "tools/demotool.h"
#include "tools/frame_render.h"
#include "tools/review_stats.h"
#include "tools/support/contact_sheet.h"
#include "tools/support/wav.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

constexpr double kFramesPerBeat = songtime::kFramesPerBeat;
constexpr int kDarkLevel = 8;            // a pixel under this luma is near black
constexpr double kDarkFrameShare = 0.6;  // a frame with more near-black pixels is dark
constexpr int kBlockBeats = 8;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value of the evaluated scene's track for a uniform, or `fallback`
// when the scene has no such track.
float trackValue(const timeline::SceneState& state, int uniformSlot, float fallback) {
  for (int j = 0; j < timeline::trackCount(state.scene); ++j)
    if (timeline::sceneTrack(state.scene, j).uniformSlot == uniformSlot) return state.trackValues[j][0];
  return fallback;
}

bool darkByDesign(int scene) { return showrecord::kScenes[scene].darkByDesign; }

// The scenes dark by design, as the report names them: "0 and 1".
std::string darkByDesignScenes() {
  std::vector<std::string> numbers;
  for (int s = 0; s < showrecord::kSceneCount; ++s)
    if (darkByDesign(s)) numbers.push_back(std::to_string(s));
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i)
    text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + numbers[i];
  return text;
}

struct FrameResult {
  float beat = 0;
  int scene = 0;
  double meanLuma = 0;
  int medianLuma = 0;
  double darkShare = 0;
  float fadeToBlack = 0;  // share of black the grade's fade mixes in
  float slide = 0;        // the grade's slide, screen heights
};

bool isDark(const FrameResult& f) { return f.darkShare > kDarkFrameShare; }
bool isDesignedFade(const FrameResult& f) { return f.fadeToBlack >= 0.5f || f.slide != 0.0f; }

struct SceneResult {
  int frames = 0, darkFrames = 0;
  review::LumaHistogram all{}, middle{};
};

// ---------------------------------------------------------------------------
// OCR of the text screen

struct OcrResult {
  float beat = 0;
  int scene = 0, page = 0;
  review::WordScore score;
  std::string read;  // the text read, on one line
};

std::string pageText(int page) {
  std::string text;
  for (int row = 0; row < fonttext::kRows; ++row) text += std::string(fonttext::Pages[page][row]) + "\n";
  return text;
}

// The text tesseract reads on a picture, on one line ("" when it fails).
std::string runTesseract(const std::string& image) {
  app::ChildProcess::Launch launch;
  launch.argv = {"tesseract", image, "stdout"};
  launch.env = {"OMP_THREAD_LIMIT=1"};
  launch.quietErrors = true;
  std::string out;
  if (!app::runProgram(launch, &out, nullptr)) return "";
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\f' || c == '\t' || c == '|') c = ' ';
  const size_t first = out.find_first_not_of(' '), last = out.find_last_not_of(' ');
  return first == std::string::npos ? "" : out.substr(first, last - first + 1);
}

// In a child process: renders each beat at 1280x720, reads it with tesseract
// and writes one line per beat to `resultPath`: beat, page, words right, words,
// text read. Exits without returning.
[[noreturn]] void ocrChild(const std::vector<float>& beats, const std::string& dir, const std::string& resultPath) {
  FILE* out = std::fopen(resultPath.c_str(), "w");
  if (!out) _exit(1);
  framerender::Renderer renderer(1280, 720);
  std::vector<uint8_t> grey(size_t(1280) * 720);
  for (float beat : beats) {
    int scene = 0;
    const framerender::Picture picture = renderer.render(beat, framerender::finalStage(), &scene);
    const int page = showrecord::kScenes[scene].textPage;
    for (size_t i = 0; i < grey.size(); ++i) {
      const uint8_t* p = &picture.rgb[3 * i];
      grey[i] = uint8_t(std::clamp(std::lround(review::luma709(p[0], p[1], p[2])), 0L, 255L));
    }
    char name[64];
    std::snprintf(name, sizeof name, "/ocr-%06.2f.png", double(beat));
    const std::string image = dir + name;
    std::string read;
    if (demotool::writePng(image, 1280, 720, 1, grey.data())) read = runTesseract(image);
    const review::WordScore score = review::scoreWords(pageText(page), read);
    std::fprintf(out, "%.9g %d %d %d %d %s\n", double(beat), scene, page, score.right, score.total, read.c_str());
    std::fflush(out);
  }
  std::fclose(out);
  _exit(0);
}

std::vector<OcrResult> readOcrResults(const std::string& path) {
  std::vector<OcrResult> results;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return results;
  char line[8192];
  while (std::fgets(line, sizeof line, f)) {
    OcrResult r;
    int consumed = 0;
    if (std::sscanf(line, "%f %d %d %d %d %n", &r.beat, &r.scene, &r.page, &r.score.right, &r.score.total,
                    &consumed) < 5)
      continue;
    r.read = line + consumed;
    while (!r.read.empty() && (r.read.back() == '\n' || r.read.back() == ' ')) r.read.pop_back();
    results.push_back(r);
  }
  std::fclose(f);
  return results;
}

bool tesseractAvailable() { return !app::findOnPath("tesseract").empty(); }

// ---------------------------------------------------------------------------
// The contact sheet

constexpr int kSheetColumns = 16, kBarHeight = 3;

void placeOnSheet(demotool::ContactSheet& sheet, size_t index, framerender::Picture frame, const FrameResult& result) {
  char label[48];
  std::snprintf(label, sizeof label, "B%g S%d Y%d", double(result.beat), result.scene, result.medianLuma);
  if (isDark(result)) {
    const uint8_t colour[3] = {uint8_t(isDesignedFade(result) ? 40 : 230), 40,
                               uint8_t(isDesignedFade(result) ? 230 : 40)};
    frame.fill(0, frame.height - kBarHeight, frame.width, frame.height, colour);
  }
  sheet.place(index, std::move(frame), label);
}

// ---------------------------------------------------------------------------
// The report

void printScenes(const std::vector<SceneResult>& scenes) {
  std::printf("\nper scene (luma 0-255, Rec. 709; dark: luma < %d; dark frame: more than %.0f %% dark)\n", kDarkLevel,
              100 * kDarkFrameShare);
  std::printf("scene kind    beats      frames median  p10  p90  middle-third-median  dark%%  dark-frames\n");
  for (int s = 0; s < showrecord::kSceneCount; ++s) {
    const SceneResult& r = scenes[size_t(s)];
    if (r.frames == 0) continue;
    const std::string middle =
        review::total(r.middle) ? std::to_string(review::percentile(r.middle, 0.5)) : std::string("-");
    std::printf("%5d %-6s %5g-%-5g %6d %6d %4d %4d %20s %6.1f %12d\n", s, framerender::sceneKind(s).c_str(),
                double(showrecord::sceneStart(s)), double(showrecord::sceneStart(s + 1)), r.frames,
                review::percentile(r.all, 0.5), review::percentile(r.all, 0.1), review::percentile(r.all, 0.9),
                middle.c_str(), 100 * review::shareBelow(r.all, kDarkLevel), r.darkFrames);
  }
}

void printDarkFrames(const std::vector<FrameResult>& frames) {
  int counted = 0, dark = 0, undesigned = 0;
  for (const FrameResult& f : frames) {
    if (darkByDesign(f.scene)) continue;
    ++counted;
    if (isDark(f)) ++dark, undesigned += isDesignedFade(f) ? 0 : 1;
  }
  std::printf("\ndark frames outside scenes %s: %d of %d (%.1f %%), %d of them not a designed fade\n",
              darkByDesignScenes().c_str(), dark, counted, counted ? 100.0 * dark / counted : 0.0, undesigned);
  if (dark == 0) return;
  std::printf(" beat  scene  dark%%  fade-to-black  slide  designed\n");
  for (const FrameResult& f : frames)
    if (!darkByDesign(f.scene) && isDark(f))
      std::printf("%5g %6d %6.1f %14.3f %6.3f  %s\n", double(f.beat), f.scene, 100 * f.darkShare,
                  double(f.fadeToBlack), double(f.slide), isDesignedFade(f) ? "fade" : "NO");
}

void printEnergy(const std::vector<FrameResult>& frames, const std::vector<int16_t>& song) {
  const size_t songFrames = song.size() / 2;
  const int blocks = int(showrecord::kEndBeat) / kBlockBeats;
  std::vector<double> lumas, levels;
  std::printf("\nper %d-beat block: mean frame luma and the song's RMS level\n", kBlockBeats);
  std::printf("block  beats     luma   rms(dBFS)\n");
  for (int b = 0; b < blocks; ++b) {
    double sum = 0;
    int n = 0;
    for (const FrameResult& f : frames)
      if (int(f.beat) / kBlockBeats == b) sum += f.meanLuma, ++n;
    if (n == 0) continue;
    const size_t first = size_t(b * kBlockBeats * kFramesPerBeat);
    const size_t end = std::min(songFrames, size_t((b + 1) * kBlockBeats * kFramesPerBeat));
    const double rms = review::rmsOf(song.data(), std::min(first, end), end);
    lumas.push_back(sum / n);
    levels.push_back(rms);
    std::printf("%5d %3d-%-3d %8.1f %9.1f\n", b, b * kBlockBeats, (b + 1) * kBlockBeats, sum / n,
                rms > 0 ? 20 * std::log10(rms) : -999.0);
  }
  std::printf("correlation of block luma with block RMS: %.3f over %zu blocks\n", review::pearson(lumas, levels),
              lumas.size());
}

void printOcr(const std::vector<OcrResult>& results) {
  std::printf("\nOCR of the text screen (tesseract, final 1280x720 frame in grey)\n");
  std::printf(" beat  scene page  right  read\n");
  for (const OcrResult& r : results)
    std::printf("%5g %6d %4d %3d/%-3d %s\n", double(r.beat), r.scene, r.page, r.score.right, r.score.total,
                r.read.c_str());
  for (int page = 0; page < fonttext::kPages; ++page) {
    int measured = 0, good = 0;
    std::string beats;
    for (const OcrResult& r : results)
      if (r.page == page) {
        ++measured;
        if (r.score.share() >= 0.9) {
          ++good;
          char b[16];
          std::snprintf(b, sizeof b, " %g", double(r.beat));
          beats += b;
        }
      }
    if (measured)
      std::printf("page %d: %d of %d beats with at least 90 %% of the words right:%s\n", page, good, measured,
                  beats.c_str());
  }
}

int runReview(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() ||
      !options.onlyKnown({"size", "from", "to", "every", "offset", "song", "ocr-every", "ocr-dir", "sheet"}))
    return demotool::fail(options.error());
  int width = 160, height = 90;
  if (!options.size("size", width, height)) return demotool::fail(options.error());
  const double from = options.number("from", 0), to = options.number("to", showrecord::kEndBeat);
  const double every = options.number("every", 1), offset = options.number("offset", 0.5);
  const double ocrEvery = options.number("ocr-every", 1);
  if (!options.ok()) return demotool::fail(options.error());
  if (!(from >= 0 && from < to && every > 0 && offset >= 0 && ocrEvery >= 0))
    return demotool::fail("need 0 <= --from < --to, --every > 0, --offset >= 0 and --ocr-every >= 0");
  if (width * height > 1280 * 720) return demotool::fail("--size must not exceed 1280x720");
  std::string error;
  const std::string sheetPath = options.get("sheet");
  if (!sheetPath.empty() && !demotool::checkOutput(sheetPath, &error)) return demotool::fail(error);

  std::vector<float> beats;
  for (long k = 0;; ++k) {
    const double t = from + double(k) * every + offset;
    if (t >= to || t >= showrecord::kEndBeat) break;
    beats.push_back(float(t));
  }
  if (beats.empty()) return demotool::fail("no beat to measure in the range");
  if (beats.size() > 4096) return demotool::fail("more than 4096 frames: raise --every or narrow the range");

  demotool::ContactSheet sheet(beats.size(), kSheetColumns, width, height);
  if (!sheetPath.empty() && sheet.pixels() > (1L << 26))
    return demotool::fail("the sheet would be too large; raise --every, narrow the range or lower --size");

  // The OCR beats: the scenes that show a text page, within the range.
  std::vector<float> ocrBeats;
  if (ocrEvery > 0) {
    for (int s = 0; s < showrecord::kSceneCount; ++s) {
      if (showrecord::kScenes[s].textPage < 0) continue;
      for (long k = 0;; ++k) {
        const double t = double(showrecord::sceneStart(s)) + double(k) * ocrEvery + offset;
        if (t >= showrecord::sceneStart(s + 1)) break;
        if (t >= from && t < to) ocrBeats.push_back(float(t));
      }
    }
    if (!ocrBeats.empty() && !tesseractAvailable())
      return demotool::fail("tesseract is not installed (scripts/install-deps.sh); use --ocr-every 0 to skip OCR");
  }
  const auto started = std::chrono::steady_clock::now();

  // The child renders and reads the OCR frames while this process measures.
  char tempDir[] = "/tmp/demotool-review-XXXXXX";
  if (!ocrBeats.empty() && !mkdtemp(tempDir)) return demotool::fail("cannot make a temporary folder");
  const std::string ocrDir = options.get("ocr-dir", tempDir);
  if (options.has("ocr-dir")) mkdir(ocrDir.c_str(), 0777);  // may exist already
  const std::string ocrResults = std::string(tempDir) + "/ocr.txt";
  pid_t child = -1;
  if (!ocrBeats.empty()) {
    std::fflush(nullptr);
    child = fork();
    if (child < 0) return demotool::fail("cannot start the OCR process");
    if (child == 0) ocrChild(ocrBeats, ocrDir, ocrResults);
  }

  // The song, rendered or read.
  std::vector<int16_t> song;
  if (options.has("song")) {
    if (!demotool::readWav(options.get("song"), song, &error)) return demotool::fail(error);
  } else {
    app::SongPart whole;
    app::renderSong({}, whole);
    song.assign(app::songRender().output, app::songRender().output + content::kSongSamples);
  }
  const double songSeconds = secondsSince(started);

  // The frames.
  const auto framesStarted = std::chrono::steady_clock::now();
  std::vector<FrameResult> frames;
  std::vector<SceneResult> scenes(showrecord::kSceneCount);
  framerender::Renderer renderer(width, height);
  const bool progress = isatty(2);
  for (size_t i = 0; i < beats.size(); ++i) {
    if (progress) std::fprintf(stderr, "\rreview: frame %zu of %zu", i + 1, beats.size());
    FrameResult f;
    f.beat = beats[i];
    timeline::SceneState state;
    const framerender::Picture picture = renderer.render(f.beat, framerender::finalStage(), &f.scene, &state);
    f.fadeToBlack = showrecord::fadeToBlackShare(trackValue(state, showrecord::kFadeToBlackSlot, 0));
    f.slide = trackValue(state, showrecord::kSlideSlot, 0);
    review::LumaHistogram histogram{};
    f.meanLuma = review::addPicture(picture.rgb.data(), size_t(width) * size_t(height), histogram);
    f.medianLuma = review::percentile(histogram, 0.5);
    f.darkShare = review::shareBelow(histogram, kDarkLevel);
    SceneResult& s = scenes[size_t(f.scene)];
    ++s.frames;
    s.darkFrames += isDark(f) ? 1 : 0;
    const float start = showrecord::sceneStart(f.scene), length = showrecord::sceneStart(f.scene + 1) - start;
    const bool middle = f.beat >= start + length / 3 && f.beat < start + 2 * length / 3;
    for (size_t level = 0; level < 256; ++level) {
      s.all[level] += histogram[level];
      if (middle) s.middle[level] += histogram[level];
    }
    if (!sheetPath.empty()) placeOnSheet(sheet, i, picture, f);
    frames.push_back(f);
  }
  if (progress) std::fprintf(stderr, "\n");
  const double frameSeconds = secondsSince(framesStarted);

  std::vector<OcrResult> ocr;
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return demotool::fail("the OCR process failed");
    ocr = readOcrResults(ocrResults);
    std::remove(ocrResults.c_str());
    if (!options.has("ocr-dir")) {
      for (float beat : ocrBeats) {
        char name[64];
        std::snprintf(name, sizeof name, "/ocr-%06.2f.png", double(beat));
        std::remove((ocrDir + name).c_str());
      }
    }
    rmdir(tempDir);
  }

  std::printf("review: %zu frames at %dx%d, beats %g to %g every %g; %zu OCR frames at 1280x720\n", beats.size(),
              width, height, double(beats.front()), double(beats.back()), every, ocrBeats.size());
  std::printf("time: song %.1f s, frames %.1f s (%.2f s a frame), all %.1f s\n", songSeconds, frameSeconds,
              frameSeconds / double(beats.size()), secondsSince(started));
  printScenes(scenes);
  printDarkFrames(frames);
  printEnergy(frames, song);
  if (!ocrBeats.empty()) printOcr(ocr);
  if (!sheetPath.empty() && !demotool::writePng(sheetPath, sheet.image(), &error)) return demotool::fail(error);
  return 0;
}

const demotool::Command reviewReg{"review",
                                  "review [--size WxH] [--from B] [--to B] [--every BEATS] [--offset F] "
                                  "[--song FILE.wav] [--ocr-every BEATS] [--ocr-dir DIR] [--sheet FILE.png]",
                                  &runReview};

}  // namespace
