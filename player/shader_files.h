// shader_files.h: which shader file each embedded StringTable text was made
// from, so that the developer mode can rebuild it from the file on disk.
#pragma once
#include "player/shader_compact.h"

namespace shader_compact {

// One shader file and the text the build embedded from it.
struct EmbeddedFile {
  const char* path;      // relative to the shaders folder, e.g. "common/header.glsl"
  const char* embedded;  // the compiled-in compact text (a StringTable entry)
};

// The build's table of embedded files (the content's, generated with the texts).
struct EmbeddedFiles {
  const EmbeddedFile* files;
  int count;
};

// The file whose embedded text is StringTable entry `index` of the tables in
// use, or nullptr for the entries written as literals (one-line fragments and
// uniform names).
const EmbeddedFile* fileForString(const EmbeddedFiles& files, int index);

}  // namespace shader_compact
