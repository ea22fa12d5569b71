#include "player/programs.h"

#include <cstring>

#include "content/strings.h"
#include "player/gl.h"

namespace programs {
namespace {
uint32_t programNames[kProgramCount];
const char* fragmentList[kFragmentSlots];
}  // namespace

void buildPrograms() {
  for (int slot = 0; slot < kFragmentSlots; ++slot) fragmentList[slot] = StringTable[FragmentListEntries[slot]];
  for (int k = 0; k < kProgramCount; ++k) {
    const ProgramDesc& d = ProgramDescs[k];
    programNames[k] = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(
        GL_FRAGMENT_SHADER, d.fragmentCount, &fragmentList[d.firstSlot]);
  }
}

uint32_t programName(int k) { return programNames[k]; }

void setProgramName(int k, uint32_t name) { programNames[k] = name; }

int programSourceLength(int k) {
  int n = 0;
  const ProgramDesc& d = ProgramDescs[k];
  for (int s = 0; s < d.fragmentCount; ++s) n += int(std::strlen(StringTable[FragmentListEntries[d.firstSlot + s]]));
  return n;
}

void programSource(int k, char* out, int capacity) {
  int n = 0;
  const ProgramDesc& d = ProgramDescs[k];
  for (int s = 0; s < d.fragmentCount; ++s) {
    const char* text = StringTable[FragmentListEntries[d.firstSlot + s]];
    const int len = int(std::strlen(text));
    if (n + len >= capacity) break;
    std::memcpy(out + n, text, size_t(len));
    n += len;
  }
  if (capacity > 0) out[n < capacity ? n : capacity - 1] = '\0';
}

}  // namespace programs
