// gl_check.cpp: whether the current context can run the show (the Linux
// player and the headless layer check; the shipped exe checks nothing).
#include <cstdio>

#include "player/gl.h"

namespace gl {

const char* missingCapability(char* buffer, size_t size) {
  const char* version = reinterpret_cast<const char*>(core11.getString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
    std::snprintf(buffer, size, "OpenGL 4.1 compatibility context needed; the driver reports no version");
    return buffer;
  }
  if (major < 4 || (major == 4 && minor < 1)) {
    std::snprintf(buffer, size, "OpenGL 4.1 needed; the context offers %s", version);
    return buffer;
  }
  // A driver told to give a core or forward-compatible context hands one over
  // without complaint, so the profile is read back.
  GLint profile = 0, flags = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
  if (!(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) || (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)) {
    std::snprintf(buffer, size,
                  "OpenGL compatibility profile needed (glRecti, GL_CLAMP); the context is core-only (%s)",
                  version);
    return buffer;
  }
  return nullptr;
}

}  // namespace gl
