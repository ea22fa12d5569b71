/*
 * Builds the show's programs and reads their sources back from the tables. buildPrograms first
 * fills storage.fragmentTexts with each FragmentList slot's StringTable text. Each program then
 * hands glCreateShaderProgramv the contiguous run of that array starting at its firstSlot, and the
 * resulting names land in storage.programNames.
 */
#include "player/programs.h"

#include <cstring>

#include "player/gl.h"
#include "player/player.h"

namespace programs {
namespace {
const char* fragmentText(int slot) { return player::tables().strings[player::tables().fragmentListEntries[slot]]; }
}  // namespace

void buildPrograms() {
  const ShowTables& show = player::tables();
  for (int slot = 0; slot < show.fragmentSlotCount; ++slot) show.storage.fragmentTexts[slot] = fragmentText(slot);
  for (int k = 0; k < show.programCount; ++k) {
    const ProgramDesc& d = show.programs[k];
    show.storage.programNames[k] = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(
        GL_FRAGMENT_SHADER, d.fragmentCount, &show.storage.fragmentTexts[d.firstSlot]);
  }
}

uint32_t programName(int k) { return player::tables().storage.programNames[k]; }

void setProgramName(int k, uint32_t name) { player::tables().storage.programNames[k] = name; }

int programSourceLength(int k) {
  int n = 0;
  const ProgramDesc& d = player::tables().programs[k];
  for (int s = 0; s < d.fragmentCount; ++s) n += int(std::strlen(fragmentText(d.firstSlot + s)));
  return n;
}

void programSource(int k, char* out, int capacity) {
  int n = 0;
  const ProgramDesc& d = player::tables().programs[k];
  for (int s = 0; s < d.fragmentCount; ++s) {
    const char* text = fragmentText(d.firstSlot + s);
    const int len = int(std::strlen(text));
    // Copies whole fragments only, keeping room for the terminator: with capacity 10 and fragments
    // of 4 and 6 characters, the second (4 + 6 >= 10) is dropped and out holds 4 characters.
    if (n + len >= capacity) break;
    std::memcpy(out + n, text, size_t(len));
    n += len;
  }
  // With capacity 0 nothing is written.
  if (capacity > 0) out[n < capacity ? n : capacity - 1] = '\0';
}

}  // namespace programs
