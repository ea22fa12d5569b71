// gl_env.h: one shared GL context for every test of the GL test binary.
#pragma once

namespace testgl {

// Opens the headless OpenGL 4.5 compatibility context (1280x720 pbuffer) once.
void ensureContext();

// Reads back an RGBA32F texture (level 0) into `out` (width*height*4 floats).
void readTexture(unsigned texture, int width, int height, float* out);

}  // namespace testgl
