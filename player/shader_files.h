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
constexpr int kEmbeddedFileCount = 18;
extern const EmbeddedFile embeddedFiles[kEmbeddedFileCount];

// The file whose embedded text is StringTable entry `index`, or nullptr for
// the entries written as literals (one-line fragments and uniform names).
const EmbeddedFile* fileForString(int index);

}  // namespace shader_compact
