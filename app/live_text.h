// live_text.h: the developer mode's readers of the authored keys and text
// pages, apart from the files and the tables in use, so that they can be run
// on any text (tests/fuzz).
//
//   keys   the raw string after kAuthoredKeys[] in the source of
//          content/keys.cpp, packed by keys::packShow (the packer the build
//          runs at compile time) and checked against the shapes of the show
//          in use: scene and track counts, each scene's kind, each track's
//          uniform and each component's key count.
//   text   the string literals of the Pages initialiser in the source of
//          content/font_text.cpp (plain literals with \" and \\ escapes),
//          packed by fonttext::packText with the show's font.
//
// A reading either succeeds whole or is refused with one line,
// "file:line: reason", where a fixed limit names the figure and the limit.
// Nothing is installed here: app/live.h installs a good reading.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/font_text.h"
#include "content/timeline_data.h"
#include "player/player.h"

namespace app::live {

struct KeysReading {
  bool ok = false;
  std::string message;  // refused: "file:line: reason"; read: what was packed
  std::unique_ptr<keys::PackedShow> packed;  // set when ok
};

// Reads the keys out of `source` (the text of `file`) and checks them
// against the shapes of `show` (its scenes, tracks and strings).
KeysReading readKeys(const std::string& source, const std::string& file, const ShowTables& show);

struct TextReading {
  bool ok = false;
  std::string message;  // refused: "file:line: reason"; read: what was packed
  int32_t grid[kTextWords] = {};  // set when ok
};

// Reads the text pages out of `source` (the text of `file`).
TextReading readText(const std::string& source, const std::string& file);

// The string literals of the braced initialiser after `name` in a C++
// source, each with its file line. Comments are skipped; only plain literals
// with \" and \\ escapes are read, anything else is refused.
struct Literals {
  std::vector<std::string> texts;
  std::vector<int> lines;
  int declLine = 1;  // the line of `name`
  int failLine = 1;  // on a refusal: the line it concerns
  std::string why;   // on a refusal: the reason
};
bool literalsAfter(const std::string& source, const char* name, Literals& out);

// "file:line: reason".
std::string fileLine(const std::string& file, int line, const std::string& reason);

}  // namespace app::live
