/*
 * Reads and writes the song's audio as 16-bit stereo PCM WAV at songtime::kFramesPerSecond through
 * libsndfile. readWav accepts only that exact format and reports which check failed. writeWav
 * passes an encoding callback to writeOutput, which hands it an open FILE.
 */
#include "tools/support/wav.h"

#include <sndfile.h>

#include "synth/song_time.h"
#include "tools/demotool.h"

namespace demotool {

namespace {
constexpr int kFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

bool readWav(const std::string& path, std::vector<int16_t>& samples, std::string* error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // When sf_open fails, probing with fopen tells an unreadable path apart from a file libsndfile
    // cannot parse.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe) std::fclose(probe);
    if (error) *error = probe ? path + " is not a WAV file (" + sf_strerror(nullptr) + ")" : "cannot read " + path;
    return false;
  }
  const bool wav = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
  const bool pcm16 = wav && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 && info.channels == 2 &&
                     info.samplerate == songtime::kFramesPerSecond;
  bool ok = pcm16;
  if (pcm16) {
    // Frames are interleaved pairs, so 10 frames fill 20 samples.
    samples.assign(size_t(info.frames) * 2, 0);
    ok = sf_readf_short(file, samples.data(), info.frames) == info.frames;
  }
  sf_close(file);
  if (!ok && error)
    *error = !wav     ? path + " is not a WAV file"
             : pcm16 ? "cannot read the samples of " + path
                     : path + " is not 16-bit stereo PCM at 44100 Hz";
  return ok;
}

bool writeWav(const std::string& path, const int16_t* stereo, size_t frames, std::string* error) {
  return writeOutput(
      path,
      [&](FILE* f) {
        SF_INFO info{};
        info.samplerate = songtime::kFramesPerSecond;
        info.channels = 2;
        info.format = kFormat;
        // With SF_FALSE, sf_close leaves the descriptor open, because it belongs to f.
        SNDFILE* file = sf_open_fd(fileno(f), SFM_WRITE, &info, SF_FALSE);
        if (!file) return false;
        const bool written = sf_writef_short(file, stereo, sf_count_t(frames)) == sf_count_t(frames);
        return sf_close(file) == 0 && written;
      },
      error);
}

}  // namespace demotool
