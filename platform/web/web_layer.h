// web_layer.h: what the web entry (web_main.cpp) asks of the web platform
// layer beyond the platform contract.
#pragma once
#include <cstdint>

namespace web_layer {

// The first failure since the page started (GL context, extensions, program
// translation, compile or link), or nullptr.
const char* error();

// One program translated to GLSL ES 3.00, named by the web::sourceKey of its
// fragment texts joined.
void addTranslation(uint64_t key, const char* text);

// Playback starts at this byte of the song (a start at a later beat).
void setStartByte(int32_t byte);

// The page saw Escape.
void pressEscape();

// While on, every draw is followed by a fence, so the page can follow
// drawing that runs after the calls return (the precalculation step).
void fenceDraws(bool on);

// The share of the fenced draws the GPU has finished (1 with none).
float drawsDone();

}  // namespace web_layer
