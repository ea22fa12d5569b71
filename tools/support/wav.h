// wav.h: the song's sound files: 16-bit stereo PCM WAV at the song's rate,
// read and written with libsndfile.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace demotool {

// Reads a 16-bit stereo PCM WAV file at 44100 Hz into interleaved samples;
// false with a one-line message ("... is not a WAV file", "... is not 16-bit
// stereo PCM at 44100 Hz") otherwise.
bool readWav(const std::string& path, std::vector<int16_t>& samples, std::string* error);

// Writes `frames` interleaved stereo frames as a 16-bit PCM WAV at 44100 Hz
// (the 44-byte canonical header, then the samples), whole or not at all.
bool writeWav(const std::string& path, const int16_t* stereo, size_t frames, std::string* error);

}  // namespace demotool
