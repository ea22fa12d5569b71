/*
 * Reads the authored sources as plain text: it finds a declaration by substring search, then reads
 * the raw string or the string literals that follow it, noting each one's file line. Every failure
 * can then be reported as "file:line: reason". readKeys packs the raw string with keys::packShow,
 * then compares the packed shapes against the tables in use and reports the first difference at
 * the authored line it concerns. readText checks the number of page lines, packs them with
 * fonttext::packText, and turns a pack failure into a reason naming the line that was too long or
 * the character the font lacks. literalsAfter also serves the scene-name reload through fileLine.
 */
#include "app/live_text.h"

#include <algorithm>
#include <sstream>

#include "content/show_record.h"

namespace app::live {
namespace {

int lineAt(const std::string& text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::string at(const std::string& file, int line, const std::string& reason) {
  return file + ":" + std::to_string(line) + ": " + reason;
}

// A count with thousands separators: 1,024.
std::string figure(int64_t n) {
  // Inserts a comma wherever a multiple of three digits remains. For 1234567 there are 7 digits: a
  // comma goes before index 1 (6 left) and before index 4 (3 left), giving "1,234,567".
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// A fixed limit reached: "what: figure, at most limit".
std::string beyond(const char* what, int64_t got, int64_t limit) {
  // For example, beyond("notes", 1200, 1000) gives "notes: 1,200, at most 1,000".
  return std::string(what) + ": " + figure(got) + ", at most " + figure(limit);
}

// The raw string that follows `name` in a C++ source: its text, and the
// file line its first line is on. False when there is none.
bool rawString(const std::string& source, const char* name, std::string& text, int& firstLine, int& whereLine,
               std::string& why) {
  // whereLine moves as the search gets further: first the name's line, then the opening R"( line.
  // This way each failure points at the furthest place reached.
  whereLine = 1;
  const size_t decl = source.find(name);
  if (decl == std::string::npos) return why = std::string("no ") + name + " in the file", false;
  whereLine = lineAt(source, decl);
  // Only the plain R"( form is recognised. The text ends at the first )" after it, so the keys
  // themselves cannot contain )".
  const size_t open = source.find("R\"(", decl);
  if (open == std::string::npos) return why = std::string("no raw string after ") + name, false;
  const size_t begin = open + 3;
  whereLine = lineAt(source, begin);
  const size_t end = source.find(")\"", begin);
  if (end == std::string::npos) return why = "the raw string is not closed", false;
  text.assign(source, begin, end - begin);
  firstLine = whereLine;
  // The packer reads a C string: a NUL byte would end the keys unseen.
  const size_t nul = text.find('\0');
  // Reports the NUL byte on its own line rather than on the opening line.
  if (nul != std::string::npos) return whereLine = lineAt(source, begin + nul), why = "a NUL byte in the keys", false;
  return true;
}

// Any pass-list offset other than the three known lists is shown as "?".
const char* kindOfList(int32_t offset) {
  switch (offset) {
    case kRingList: return "ring";
    case kTunnelList: return "tunnel";
    case kCityList: return "city";
  }
  return "?";
}

// The text line (1-based) of scene `scene`'s `scene` line (0: not found).
int sceneLine(const std::string& text, int scene) {
  const std::string head = "scene " + std::to_string(scene);
  size_t pos = 0;
  int line = 1;
  while (pos < text.size()) {
    // A last line with no newline ends at text.size(). pos then moves past the end and the loop
    // stops.
    const size_t end = std::min(text.find('\n', pos), text.size());
    // On a blank line this lands at npos or on a later line, so first < end fails and the line is
    // skipped.
    const size_t first = text.find_first_not_of(" \t", pos);
    if (first < end && text.compare(first, head.size(), head) == 0 &&
        (first + head.size() == end || text[first + head.size()] == ' ' || text[first + head.size()] == '\t'))
      return line;
    pos = end + 1;
    ++line;
  }
  return 0;
}

// The text line of the first line after scene `scene`'s that begins with
// `name` (0: not found).
int trackLine(const std::string& text, int scene, const char* name) {
  // Searches only within the scene's block: the scan stops at the next line whose first word is
  // "scene". The first word must equal the track name exactly.
  const int from = sceneLine(text, scene);
  if (from == 0) return 0;
  std::istringstream in(text);
  std::string row;
  for (int line = 1; std::getline(in, row); ++line) {
    if (line <= from) continue;
    std::istringstream words(row);
    std::string first;
    words >> first;
    if (first == "scene") return 0;
    if (first == name) return line;
  }
  return 0;
}

// The first shape of the packed keys that differs from `in`, as a reason,
// with the authored line it concerns; "" when they agree.
std::string shapeChange(const keys::PackedShow& p, const ShowTables& in, const std::string& text, int& line) {
  // Checks, in this order, the scene count, then for each scene its track count, its pass list,
  // and each track's uniform slot and per-component key counts. The first difference wins. The
  // line is the scene's line (1 if it is not found), moved down to the track's line when one is
  // found.
  line = 1;
  if (p.sceneCount != in.sceneCount)
    return std::to_string(p.sceneCount) + " scenes where the show has " + std::to_string(in.sceneCount);
  for (int s = 0; s < in.sceneCount; ++s) {
    line = std::max(1, sceneLine(text, s));
    // The shown tables fix the track count, so any other count in the packed keys is refused
    // before their tracks are indexed.
    const int have = in.sceneTracks[s].count;
    if (p.sceneTrackCount[s] != have)
      return "scene " + std::to_string(s) + " has " + std::to_string(p.sceneTrackCount[s]) +
             " tracks where the show has " + std::to_string(have);
    if (p.scenePassList[s] != in.scenePassLists[s])
      return "scene " + std::to_string(s) + " is a " + kindOfList(p.scenePassList[s]) + " scene where the show has " +
             kindOfList(in.scenePassLists[s]);
    // The scene's world is the one the show has (checked above): its names are the author's.
    const showrecord::World world = p.sceneWorld[s];
    for (int t = 0; t < have; ++t) {
      // Dividing by kIntsPerTrack undoes the scaling reloadKeys applies to firstInt.
      const Track& now = in.tracks[in.sceneTracks[s].firstInt / kIntsPerTrack + t];
      const Track& got = p.tracks[p.sceneFirstTrack[s] + t];
      const std::string where = "scene " + std::to_string(s) + " track " + std::to_string(t) + " ";
      const char* name = showrecord::trackName(world, got.uniformSlot);
      if (got.uniformSlot != now.uniformSlot) {
        line = std::max(line, trackLine(text, s, name));
        return where + "is " + name + " where the show has " + showrecord::trackName(world, now.uniformSlot);
      }
      for (int c = 0; c < now.componentCount; ++c)
        if (got.keys[2 * c + 1] != now.keys[2 * c + 1]) {
          line = std::max(line, trackLine(text, s, name));
          return where + "(" + name + ") component " + std::to_string(c) + " has " +
                 std::to_string(got.keys[2 * c + 1]) + " keys where the show has " + std::to_string(now.keys[2 * c + 1]);
        }
    }
  }
  return "";
}

}  // namespace

// The result has ok false, with a file:line message, unless the raw string is found, packs without
// error and keeps every checked shape. Only then does it own the packed show.
KeysReading readKeys(const std::string& source, const std::string& file, const ShowTables& show) {
  KeysReading r;
  std::string text, why;
  int firstLine = 1, whereLine = 1;
  if (!rawString(source, "kAuthoredKeys[]", text, firstLine, whereLine, why)) {
    r.message = at(file, whereLine, why);
    return r;
  }
  auto packed = std::make_unique<keys::PackedShow>(keys::packShow(text.c_str()));
  const keys::PackedShow& p = *packed;
  if (p.error) {
    // An error with a positive limit is a fixed limit that was reached, written with thousands
    // separators. Any other error uses the packer's own text.
    const std::string reason = p.errorLimit > 0 ? beyond(p.error, p.errorFigure, p.errorLimit) : std::string(p.errorText);
    r.message = at(file, firstLine + p.errorLine - 1, reason);
    return r;
  }
  int line = 0;
  const std::string change = shapeChange(p, show, text, line);
  if (!change.empty()) {
    r.message = at(file, firstLine + line - 1, change);
    return r;
  }
  // The message has the form "120 keys (96 stored)", with the rounding note added when the packer
  // changed any values.
  r.message = std::to_string(p.authoredKeyCount) + " keys (" + std::to_string(p.keyCount) + " stored)";
  if (p.changedCount > 0)
    r.message += "; " + std::to_string(p.changedCount) + " rounded to 7 bits, the first at " + file + ":" +
                 std::to_string(firstLine + p.changed[0].line - 1);
  r.ok = true;
  r.packed = std::move(packed);
  return r;
}

// Finds the first '{' after the first '=' after name, tracks brace depth, and collects every
// double-quoted literal at any depth. It returns true when the outermost brace closes. The only
// escapes accepted are \" and \\; the escaped character is kept without the backslash.
bool literalsAfter(const std::string& source, const char* name, Literals& out) {
  out = Literals{};
  std::string& why = out.why;
  const size_t decl = source.find(name);
  if (decl == std::string::npos) return why = std::string("no ") + name + " in the file", false;
  out.declLine = out.failLine = lineAt(source, decl);
  size_t pos = source.find('=', decl);
  if (pos == std::string::npos || (pos = source.find('{', pos)) == std::string::npos)
    return why = std::string("no initialiser after ") + name, false;
  int depth = 0;
  int line = lineAt(source, pos);
  for (; pos < source.size(); ++pos) {
    const char c = source[pos];
    if (c == '\n') ++line;
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return true;
    // Comments are skipped so that quotes inside them are not read as literals. The newlines
    // inside a comment are counted here.
    if (c == '/' && pos + 1 < source.size() && (source[pos + 1] == '/' || source[pos + 1] == '*')) {
      const bool block = source[pos + 1] == '*';
      const size_t end = block ? source.find("*/", pos + 2) : source.find('\n', pos);
      if (end == std::string::npos) break;
      line += static_cast<int>(std::count(source.begin() + static_cast<std::ptrdiff_t>(pos),
                                          source.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
      // For a line comment, pos stops just before the '\n', so the loop's step lands on it and
      // counts that line. For a block comment, the step moves past the closing '/'.
      pos = block ? end + 1 : end - 1;
      continue;
    }
    if (c != '"') continue;
    std::string literal;
    // While a literal is being read, failures point at the line where it opened.
    out.failLine = line;
    for (++pos; pos < source.size() && source[pos] != '"'; ++pos) {
      if (source[pos] == '\n') return why = "a string literal runs past the end of its line", false;
      if (source[pos] == '\\') {
        if (pos + 1 >= source.size() || (source[pos + 1] != '"' && source[pos + 1] != '\\'))
          return why = "an escape other than \\\" or \\\\ in a string literal", false;
        ++pos;
      }
      if (source[pos] == '\0') return why = "a NUL byte in a string literal", false;
      literal += source[pos];
    }
    // A literal with no closing quote at the end of the source ends up in the "not closed"
    // failure, which is reported at the declaration.
    if (pos >= source.size()) break;
    out.texts.push_back(literal);
    out.lines.push_back(line);
  }
  out.failLine = out.declLine;
  return why = std::string("the initialiser of ") + name + " is not closed", false;
}

// Exposes the file-local "file:line: reason" format to the other reload code.
std::string fileLine(const std::string& file, int line, const std::string& reason) { return at(file, line, reason); }

namespace {

// A character as the message shows it: itself when printable, else its code.
std::string shown(char c) {
  // Printable ASCII is shown quoted. Any other byte is shown as hex, for example '\t' as "byte
  // 0x09".
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}

}  // namespace

// Requires exactly kPages * kRows literals, read row by row. With R rows per page, literal i is
// page i / R, row i % R.
TextReading readText(const std::string& source, const std::string& file) {
  TextReading r;
  Literals read;
  if (!literalsAfter(source, "Pages[kPages][kRows]", read)) {
    r.message = at(file, read.failLine, read.why);
    return r;
  }
  const std::vector<std::string>& literals = read.texts;
  constexpr int kLines = fonttext::kPages * fonttext::kRows;
  if (literals.size() != kLines) {
    r.message = at(file, read.declLine,
                   std::to_string(literals.size()) + " page lines where the show has " + std::to_string(kLines) + " (" +
                       std::to_string(fonttext::kPages) + " pages of " + std::to_string(fonttext::kRows) + ")");
    return r;
  }
  // The pointers go into read's strings, which stay alive until packText has returned.
  const char* pages[fonttext::kPages][fonttext::kRows];
  for (int i = 0; i < kLines; ++i) pages[i / fonttext::kRows][i % fonttext::kRows] = literals[size_t(i)].c_str();
  const fonttext::PackResult packed =
      fonttext::packText(pages, fonttext::kPages, fonttext::Glyphs, fonttext::kGlyphCount, r.grid);
  if (!packed.good()) {
    const std::string& text = literals[size_t(packed.index)];
    std::string reason = "the text does not pack";
    if (packed.status == fonttext::PackResult::lineTooLong) {
      reason = beyond("a page line too long", int64_t(text.size()), fonttext::kColumns) + " characters";
    } else if (packed.status == fonttext::PackResult::unknownCharacter) {
      // Finds the first character that is neither a space nor a glyph of the font. If there is
      // none, the generic reason stays.
      for (const char c : text) {
        bool known = c == ' ';
        for (const fonttext::GlyphSource& g : fonttext::Glyphs) known = known || g.character == c;
        if (!known) {
          reason = "a character the font does not have: " + shown(c);
          break;
        }
      }
    }
    // packed.index is the flat literal index, so read.lines gives the line of the failing page
    // line.
    r.message = at(file, read.lines[size_t(packed.index)], reason);
    return r;
  }
  int filled = 0;
  // Counts the cells that are not kEmptyCell as the characters placed.
  for (int32_t g : r.grid) filled += g != fonttext::kEmptyCell;
  r.ok = true;
  r.message = std::to_string(filled) + " characters on " + std::to_string(fonttext::kPages) + " pages";
  return r;
}

}  // namespace app::live
