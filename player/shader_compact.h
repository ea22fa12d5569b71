// shader_compact.h: the readable .glsl files made into the compact text the show stores.
//
// Every shaders/<group>/<name>.glsl is stored as the symbol shader_<group>_<name>,
// after replacing each line `#include "<path>"` by the text of that part file
// (path relative to the shaders folder; parts live in deeper folders) and
// compacting the result. The build's generator (tools/gen/shader_embed.cpp) and
// the Linux player's developer mode, which rebuilds the programs from the files
// on disk, both call storedText. The standard library alone.
#pragma once
#include <functional>
#include <string>

namespace shader_compact {

// Comments removed; lines starting with '#' kept on their own line with runs
// of white space made single; all other code joined onto one line with runs of
// white space made single and every space next to punctuation dropped; the
// lines joined with '\n' and a blank line at the end.
std::string compact(const std::string& text);

// Reads the file at `path` (relative to the shaders folder) into `text`; false
// when it cannot.
using ReadFile = std::function<bool(const std::string& path, std::string& text)>;

// `text` with every line of the form `#include "<path>"` (white space allowed
// around the words) replaced by the expanded text of that file, recursively.
// False, with the path in `failed`, when a file cannot be read.
bool expandIncludes(const std::string& text, const ReadFile& read, std::string& out, std::string& failed);

// Whether compaction glued two characters into a "--" or "++" that the source
// (comments removed) did not have, as in "a - -b": such a file must be fixed.
bool gluesTokens(const std::string& source, const std::string& compacted);

// The whole file at `path`; false when it cannot be read.
bool readFile(const std::string& path, std::string& text);

// The stored text of the file `path` (relative to the shaders folder `dir`):
// read, its include lines expanded from `dir`, compacted. False, with the
// reason in `error` ("cannot read the file", "cannot read the included file
// <dir>/<part>", or that compaction would glue tokens), otherwise.
bool storedText(const std::string& dir, const std::string& path, std::string& text, std::string& error);

}  // namespace shader_compact
