/*
 * Routes GL entry points: lookup calls the installed Lookup when one is set and the platform's
 * otherwise, and core11 starts as the driver's exported OpenGL 1.1 functions.
 */
#include "player/gl.h"

#include "player/platform.h"

namespace gl {
namespace {
Lookup currentLookup = nullptr;
}

void setLookup(Lookup l) { currentLookup = l; }

void* lookup(const char* name) {
  return currentLookup ? currentLookup(name) : platform::glProcAddress(name);
}

Core11 driverCore11() {
  return Core11{&::glGenTextures, &::glBindTexture, &::glTexImage2D, &::glTexParameteri, &::glViewport,
                &::glRecti,       &::glReadPixels,  &::glGetString,  &::glFinish};
}

Core11 core11 = driverCore11();

}  // namespace gl
