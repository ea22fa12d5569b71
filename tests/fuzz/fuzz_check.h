// fuzz_check.h: what every fuzz target checks of a reader's answer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzcheck {

// Ends the run with `what` (libFuzzer keeps the input as a crash) unless `ok`.
void require(bool ok, const char* what, const std::string& detail = "");

// A refusal "file:line: reason" in one line, the line within the source's
// lines (`lines`, counted as 1 + its line breaks).
void refusalLine(const std::string& message, const std::string& file, int lines);

// Any message: one line, not empty.
void oneLine(const std::string& message);

// The input as command-line words: split at NUL bytes, at most `most` words.
std::vector<std::string> words(const uint8_t* data, size_t size, size_t most = 24);

}  // namespace fuzzcheck
