// option_text.h: readers shared by the command lines of the Linux player and
// the developer tool: the one reader of a size typed as "WxH", and the form
// in which a refused word is quoted in a one-line message.
#pragma once
#include <string>
#include <string_view>

namespace optiontext {

constexpr int kLargestSize = 16384;

// "WxH" with decimal digits only and 1 <= W, H <= kLargestSize (for example
// 640x360); false when anything else, and then width and height are left
// as they were.
constexpr bool parseSize(std::string_view text, int& width, int& height) {
  long value[2] = {0, 0};
  std::size_t at = 0;
  for (int part = 0; part < 2; ++part) {
    if (part == 1 && (at >= text.size() || text[at++] != 'x')) return false;
    const std::size_t first = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      value[part] = value[part] * 10 + (text[at] - '0');
      if (value[part] > kLargestSize) return false;
    }
    if (at == first || value[part] == 0) return false;
  }
  if (at != text.size()) return false;
  width = int(value[0]);
  height = int(value[1]);
  return true;
}

// `text` between `mark`s, each byte outside printable ASCII (a line break
// among them) and the mark itself written as \xNN, so that the message
// holding it stays one line.
inline std::string quoted(std::string_view text, char mark = '"') {
  static const char kHex[] = "0123456789abcdef";
  std::string out(1, mark);
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != mark && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out + mark;
}

}  // namespace optiontext
