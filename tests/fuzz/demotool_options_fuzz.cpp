// Fuzzes the developer tool's options (tools/support): words split at NUL
// bytes, read as a command reads them: flags, --key value and --key=value,
// numbers, integers and sizes, then the check for unknown options. An error
// is one line; values that are taken are whole and within bounds.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tools/demotool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzcheck::require;
  std::vector<std::string> words = fuzzcheck::words(data, size);
  words.insert(words.begin(), "command");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  demotool::Options o(int(argv.size()), argv.data(), {"lossless", "reference"});
  const double from = o.number("from", -1.0);
  const long count = o.integer("count", -1);
  int width = -1, height = -1;
  const bool sized = o.size("size", width, height);
  const std::string out = o.get("out");
  const bool known = o.onlyKnown({"from", "count", "size", "out", "lossless", "reference"});
  if (!o.ok()) {
    fuzzcheck::oneLine(o.error());
    require(!known, "unknown options taken with an error");
    return 0;
  }
  require(known && sized, "options taken that a check refused");
  require(std::isfinite(from), "a number that is not finite");
  (void)count;
  if (o.has("size"))
    require(width >= 1 && width <= 16384 && height >= 1 && height <= 16384, "a size out of bounds");
  else
    require(width == -1 && height == -1, "a size without --size");
  return 0;
}
