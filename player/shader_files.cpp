/*
 * Finds which embedded shader file produced a given StringTable entry by comparing the entry's
 * pointer with each file's embedded text.
 */
#include "player/shader_files.h"

#include "player/player.h"

namespace shader_compact {

const EmbeddedFile* fileForString(const EmbeddedFiles& files, int index) {
  if (index < 0 || index >= player::tables().stringCount) return nullptr;
  for (int k = 0; k < files.count; ++k)
    if (files.files[k].embedded == player::tables().strings[index]) return &files.files[k];
  return nullptr;
}

}  // namespace shader_compact
