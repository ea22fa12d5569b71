// shader_compact.h: the readable .glsl files and the compact text the show stores.
//
// The build compacts every shaders/<group>/<name>.glsl into the symbol
// shader_<group>_<name> (cmake/embed_shaders.py), after replacing each line
// `#include "<path>"` by the text of that part file (path relative to the
// shaders folder; parts live in deeper folders). The Linux player's developer
// mode rebuilds the programs from the files on disk with the same expansion and
// compaction, done here in C++. Pure text work: reading the files is the caller's.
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

// One shader file and the text the build embedded from it.
struct EmbeddedFile {
  const char* path;      // relative to the shaders folder, e.g. "common/header.glsl"
  const char* embedded;  // the compiled-in compact text (a StringTable entry)
};
constexpr int kEmbeddedFileCount = 18;
extern const EmbeddedFile embeddedFiles[kEmbeddedFileCount];

// The file whose embedded text is StringTable entry `index`, or nullptr for
// the entries written as literals (one-line fragments and uniform names).
const EmbeddedFile* fileForString(int index);

}  // namespace shader_compact
