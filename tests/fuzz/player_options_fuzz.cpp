// Fuzzes the Linux player's options: words split at NUL bytes. A refusal is
// one line; options that are taken lie within their bounds.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/player_options.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzcheck::require;
  const std::vector<std::string> words = fuzzcheck::words(data, size);
  // The program name comes first, so every fuzzed word is read as an option.
  std::vector<const char*> argv{"demo"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  // The show's end is passed to the parser, and the start beat must lie below it.
  constexpr float kEnd = 560.0f;
  linux_player::Options o;
  std::string error;
  // A refusal is checked only for being one line.
  if (!linux_player::parseOptions(int(argv.size()), argv.data(), kEnd, o, error)) {
    fuzzcheck::oneLine(error);
    return 0;
  }
  require(error.empty(), "options taken with an error", error);
  // When help is taken, the other fields are left unchecked.
  if (o.help) return 0;
  require(o.width >= 1 && o.width <= 16384 && o.height >= 1 && o.height <= 16384, "a size out of bounds");
  require(o.scale > 0.0f && o.scale <= 1.0f, "a scale out of bounds", std::to_string(o.scale));
  require(o.startBeat >= 0.0f && o.startBeat < kEnd, "a start out of bounds", std::to_string(o.startBeat));
  // Developer folders need --dev, and any path that is given must not be empty.
  require(o.dev || (!o.shaderDir && !o.contentDir && !o.frameFile), "developer folders without --dev");
  for (const char* path : {o.shaderDir, o.contentDir, o.frameFile}) require(!path || *path, "an empty path");
  return 0;
}
