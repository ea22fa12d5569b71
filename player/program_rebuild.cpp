/*
 * Rebuilds every program from a new set of strings, all or nothing. Each program is created and
 * its link status checked, and each failure keeps its info log. Only when none failed do the new
 * names replace those in storage, and then the old programs are deleted.
 */
#include "player/program_rebuild.h"

#include <algorithm>

#include "player/gl.h"
#include "player/player.h"
#include "player/programs.h"

namespace programs {

std::vector<BuildFailure> rebuildPrograms(const char* const* strings) {
  const ShowTables& show = player::tables();
  // The texts go into a local array, so storage.fragmentTexts is left untouched whatever the
  // outcome.
  std::vector<const char*> fragments(static_cast<size_t>(show.fragmentSlotCount));
  for (int slot = 0; slot < show.fragmentSlotCount; ++slot) fragments[slot] = strings[show.fragmentListEntries[slot]];

  std::vector<BuildFailure> failures;
  std::vector<GLuint> built(static_cast<size_t>(show.programCount));
  for (int k = 0; k < show.programCount; ++k) {
    const ProgramDesc& d = show.programs[k];
    built[k] = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(GL_FRAGMENT_SHADER, d.fragmentCount,
                                                                              &fragments[d.firstSlot]);
    GLint linked = 0;
    GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(built[k], GL_LINK_STATUS, &linked);
    if (linked) continue;
    GLint length = 0;
    GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(built[k], GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so a reported length of 0 still gives an empty terminated log.
    std::vector<char> log(size_t(std::max(length, 1)), '\0');
    GL_PROC(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)(built[k], GLsizei(log.size()), nullptr, log.data());
    failures.push_back({k, log.data()});
  }
  if (!failures.empty()) {
    // Every new program is deleted, linked or not; the old names in storage stay in use.
    for (GLuint name : built) GL_PROC(PFNGLDELETEPROGRAMPROC, glDeleteProgram)(name);
    return failures;
  }
  for (int k = 0; k < show.programCount; ++k) {
    const GLuint old = programName(k);
    setProgramName(k, built[k]);
    GL_PROC(PFNGLDELETEPROGRAMPROC, glDeleteProgram)(old);
  }
  return failures;
}

}  // namespace programs
