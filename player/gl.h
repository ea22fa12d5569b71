// gl.h: how the core reaches OpenGL.
//
// OpenGL 1.1 functions (textures, viewport, glRecti) are called through the
// `gl::core11` table, which points at the driver's exported functions; every
// later entry point is looked up by name right before each single call with
// GL_PROC(type, name). Tests replace both (gl::setLookup, gl::core11) with
// recorders to check the exact call sequence of a pass without rendering.
#pragma once
#ifdef _WIN32
#include <windows.h>
#endif
#include <cstddef>

#include <GL/gl.h>
#include <GL/glext.h>

namespace gl {

using Lookup = void* (*)(const char* name);

// Installs the lookup used by GL_PROC; nullptr restores the platform's.
void setLookup(Lookup lookup);
void* lookup(const char* name);

// The OpenGL 1.1 entry points the core calls directly.
struct Core11 {
  decltype(&::glGenTextures) genTextures;
  decltype(&::glBindTexture) bindTexture;
  decltype(&::glTexImage2D) texImage2D;
  decltype(&::glTexParameteri) texParameteri;
  decltype(&::glViewport) viewport;
  decltype(&::glRecti) recti;
  decltype(&::glReadPixels) readPixels;
  decltype(&::glGetString) getString;
  decltype(&::glFinish) finish;
};
extern Core11 core11;
// The table as the driver exports it (to restore after a test).
Core11 driverCore11();

// Whether the current context can run the show: nullptr, or a one-line reason
// written into `buffer`. The shaders declare "#version 410"; the passes draw
// with glRecti through fixed-function vertex processing and sample with
// GL_CLAMP, which only a compatibility profile offers.
const char* missingCapability(char* buffer, size_t size);

}  // namespace gl

#define GL_PROC(type, name) (reinterpret_cast<type>(::gl::lookup(#name)))
