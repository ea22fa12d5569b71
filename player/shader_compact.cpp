/*
 * Turns a shader file into the compact text stored for it. storedText reads the file, and
 * expandIncludes splices each quoted #include in recursively through the given reader. compact
 * strips comments, joins code lines and drops spaces next to punctuation. gluesTokens rejects the
 * result when dropping spaces changed how many '--' or '++' appear.
 */
#include "player/shader_compact.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace shader_compact {
namespace {

bool isPunct(char c) { return c != '\0' && std::strchr("-+*/%=<>!&|^~?:;,.(){}[]", c) != nullptr; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Block comments become one space, line comments vanish.
std::string stripComments(const std::string& text) {
  std::string blockless;
  for (size_t i = 0; i < text.size();) {
    // Block comments become a space so the tokens on either side stay apart.
    if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) {
        blockless += text.substr(i);  // unterminated: left for the compiler to report
        break;
      }
      blockless += ' ';
      i = end + 2;
    } else {
      blockless += text[i++];
    }
  }
  std::string out;
  for (size_t i = 0; i < blockless.size();) {
    // A line comment runs to its newline, which is kept so that lines stay separate for compact.
    if (blockless.compare(i, 2, "//") == 0) {
      while (i < blockless.size() && blockless[i] != '\n') ++i;
    } else {
      out += blockless[i++];
    }
  }
  return out;
}

// Runs of white space made one space, the ends trimmed.
std::string collapse(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (isSpace(c)) {
      // A space is added only after a non-space, so leading white space and repeats vanish; a
      // single trailing space is popped below.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

size_t countOf(const std::string& text, const char* pair) {
  size_t n = 0;
  // The search resumes one past each match, so overlapping pairs count: "---" holds two "--".
  for (size_t at = text.find(pair); at != std::string::npos; at = text.find(pair, at + 1)) ++n;
  return n;
}

// The path of a line `#include "<path>"` (blanks and tabs allowed around the
// words), or false when the line is anything else.
bool includedPath(const std::string& line, std::string& path) {
  size_t i = 0;
  auto blanks = [&] {
    const size_t from = i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i > from;
  };
  blanks();
  if (line.compare(i, 1, "#") != 0) return false;
  ++i;
  blanks();
  if (line.compare(i, 7, "include") != 0) return false;
  i += 7;
  // At least one blank must follow 'include', and the check on close rejects an empty path: `  #
  // include "a.glsl" ` yields a.glsl, `#include"a"` is false.
  if (!blanks() || line.compare(i, 1, "\"") != 0) return false;
  const size_t close = line.find('"', i + 1);
  if (close == std::string::npos || close == i + 1) return false;
  path = line.substr(i + 1, close - i - 1);
  i = close + 1;
  blanks();
  return i == line.size();
}

}  // namespace

bool expandIncludes(const std::string& text, const ReadFile& read, std::string& out, std::string& failed) {
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    // The last line is handled even without a newline; an include line is replaced by the
    // expansion of the file it names.
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string path, part, expanded;
    if (includedPath(line, path)) {
      if (!read(path, part)) {
        failed = path;
        return false;
      }
      // failed carries the innermost unreadable path up through every level.
      if (!expandIncludes(part, read, expanded, failed)) return false;
      out += expanded;
    } else {
      out += line;
    }
    // The newline that ended each line is put back, so the expanded text keeps the original line
    // breaks.
    if (end == std::string::npos) return true;
    out += '\n';
    start = end + 1;
  }
}

std::string compact(const std::string& text) {
  const std::string source = stripComments(text);
  std::string out;
  std::string code;  // code lines awaiting joining
  auto flush = [&] {
    if (code.empty()) return;
    const std::string joined = collapse(code);
    std::string line;
    // Spaces are single here, so each has a non-space on either side.
    for (size_t i = 0; i < joined.size(); ++i) {
      // The space at i is never last, because collapse trimmed the end. Example: 'a = b + 1;'
      // becomes 'a=b+1;', while 'float x' keeps its space.
      if (joined[i] == ' ' && (isPunct(joined[i + 1]) || (i > 0 && isPunct(joined[i - 1])))) continue;
      line += joined[i];
    }
    if (!out.empty()) out += '\n';
    out += line;
    code.clear();
  };
  size_t start = 0;
  // The <= lets a final line without a newline be read; end + 1 then passes the size and ends the
  // loop.
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    const std::string line = collapse(source.substr(start, end - start));
    if (!line.empty()) {
      // Pending code is flushed first and the directive keeps its own line, since the preprocessor
      // reads a directive up to its newline.
      if (line[0] == '#') {
        flush();
        if (!out.empty()) out += '\n';
        out += line;
      } else {
        if (!code.empty()) code += ' ';
        code += line;
      }
    }
    start = end + 1;
  }
  flush();
  // The result ends with two newlines, even for empty input.
  return out + "\n\n";
}

bool gluesTokens(const std::string& source, const std::string& compacted) {
  const std::string stripped = stripComments(source);
  // Example: 'a - -b' compacts to 'a--b', which holds one more '--' than the source, so the counts
  // differ.
  return countOf(compacted, "--") != countOf(stripped, "--") || countOf(compacted, "++") != countOf(stripped, "++");
}

bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

bool storedText(const std::string& dir, const std::string& path, std::string& text, std::string& error) {
  std::string raw, source, failed;
  if (!readFile(dir + "/" + path, raw)) {
    error = "cannot read the file";
    return false;
  }
  const auto readPart = [&dir](const std::string& part, std::string& out) { return readFile(dir + "/" + part, out); };
  if (!expandIncludes(raw, readPart, source, failed)) {
    // Included paths are resolved against dir as well, not against the including file's directory.
    error = "cannot read the included file " + dir + "/" + failed;
    return false;
  }
  text = compact(source);
  if (gluesTokens(source, text)) {
    error = "compaction would glue '-' or '+' into '--' or '++'; add parentheses";
    return false;
  }
  return true;
}

}  // namespace shader_compact
