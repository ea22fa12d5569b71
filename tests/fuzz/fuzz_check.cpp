/*
 * Holds the checks the fuzz targets share. require prints the check and its detail to stderr and
 * aborts, so libFuzzer keeps the input, and oneLine and refusalLine are built from it. words turns
 * raw bytes into command-line words.
 */
#include "tests/fuzz/fuzz_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

void require(bool ok, const char* what, const std::string& detail) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s: %s\n", what, detail.c_str());
  std::abort();
}

void oneLine(const std::string& message) {
  require(!message.empty(), "an empty message");
  require(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos,
          "a message of more than one line", message);
}

void refusalLine(const std::string& message, const std::string& file, int lines) {
  oneLine(message);
  require(message.compare(0, file.size() + 1, file + ":") == 0, "a refusal that does not name the file", message);
  size_t at = file.size() + 1;
  long line = 0;
  // The digits after "file:" form the line number, capped at 100000000 so a long run cannot
  // overflow; with no digits the number stays 0, which the range check refuses.
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && line < 100000000)
    line = line * 10 + (message[at++] - '0');
  require(line >= 1 && line <= lines, "a refusal whose line is not in the file", message);
  require(message.compare(at, 2, ": ") == 0 && message.size() > at + 2, "a refusal without its reason", message);
}

std::vector<std::string> words(const uint8_t* data, size_t size, size_t most) {
  // Starting from one empty word, "a\0b" gives {"a", "b"} and a trailing NUL gives an empty last
  // word; the word that would exceed most is dropped after the loop.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size && out.size() <= most; ++i) {
    if (data[i] == 0)
      out.emplace_back();
    else
      out.back() += static_cast<char>(data[i]);
  }
  if (out.size() > most) out.resize(most);
  if (size == 0) out.clear();
  return out;
}

}  // namespace fuzzcheck
