// Fuzzes the one WxH reader of both command lines against a plain reading of
// its rule: digits, 'x', digits, each number from 1 to 16384 (leading zeros
// allowed), nothing else; a refusal leaves the outputs alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/option_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The number the digits name when it is 1 to 16384, else -1.
long inRange(std::string_view digits) {
  if (digits.empty()) return -1;
  for (const char c : digits)
    if (c < '0' || c > '9') return -1;
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  if (digits.size() > 5) return -1;
  const long v = std::stol(std::string(digits));
  return v >= 1 && v <= optiontext::kLargestSize ? v : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t x = text.find('x');
  const long w = x == std::string_view::npos ? -1 : inRange(text.substr(0, x));
  const long h = x == std::string_view::npos ? -1 : inRange(text.substr(x + 1));
  const bool expected = w > 0 && h > 0;
  int width = -7, height = -7;
  const bool got = optiontext::parseSize(text, width, height);
  fuzzcheck::require(got == expected, "the reader and the rule disagree", std::string(text));
  if (got)
    fuzzcheck::require(width == w && height == h, "another size than the text names", std::string(text));
  else
    fuzzcheck::require(width == -7 && height == -7, "a refusal that changed the size", std::string(text));
  const std::string q = optiontext::quoted(text);
  fuzzcheck::oneLine(q);
  for (const char c : q) fuzzcheck::require(c >= 0x20 && c < 0x7F, "a quoted word with a byte not shown", q);
  return 0;
}
