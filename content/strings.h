// strings.h: the StringTable, the FragmentList and the program descriptions.
//
// The StringTable's entries share one index space: GLSL fragments, the three
// empty camera-track names and the fifteen animated uniform names. Programs are
// runs of the 52-slot FragmentList; a program's source is the exact
// concatenation of its fragments, the first beginning with "#version 410".
#pragma once
#include <array>
#include <cstdint>

#include "player/player.h"

// Fragment texts compacted from shaders/**/*.glsl at build time: one
// shader_<group>_<name> array per file, declared by the generated header.
#include "generated/shader_text.h"

// StringTable entries: a fragment compacted from a shader file (read only at
// run time) or a text written here. Track names are looked up in this table
// at compile time (uniformSlot), so each name has one slot, written once.
struct StringEntry {
  const char* text;
  bool shaderFile;
};

inline constexpr StringEntry kStringEntries[] = {
    {shader_common_header, true},                   //  0 common header
    {shader_image_lens_dirt, true},                 //  1 lens dirt main
    {shader_image_texgen, true},                    //  2 texture generator main
    {shader_image_text, true},                      //  3 text rasteriser (complete)
    {"float ap=400;\n\n", false},                   //  4 far distance of the open scenes
    {shader_common_lighting, true},                 //  5 lighting library
    {"float aU(float a){return a;}\n\n", false},    //  6 fog curve, identity
    {shader_scenes_ring, true},                     //  7 ring scene
    {shader_common_march_main, true},               //  8 ray-march main
    {shader_image_lens, true},                      //  9 lens fragment
    {shader_image_lens_main, true},                 // 10 lens main
    {shader_image_downsample, true},                // 11 downsample (complete)
    {shader_image_blur_header, true},               // 12 blur header
    {"vec2 g=vec2(1,0);\n\n", false},               // 13 blur direction, horizontal
    {"float f=2;\n\n", false},                      // 14 blur step 2
    {shader_image_blur_main, true},                 // 15 blur main
    {"vec2 g=vec2(0,1);\n\n", false},               // 16 blur direction, vertical
    {"float f=3;\n\n", false},                      // 17 blur step 3
    {shader_image_composite, true},                 // 18 bloom composite (complete)
    {shader_image_grade, true},                     // 19 grade
    {shader_image_fxaa, true},                      // 20 anti-aliasing (complete)
    {"", false},                                    // 21 camera position track (no uniform)
    {"", false},                                    // 22 camera rotation track (no uniform)
    {"", false},                                    // 23 field-of-view track (no uniform)
    {"AC", false}, {"AD", false}, {"AO", false}, {"AT", false}, {"AP", false},  // 24-28 uniform names
    {"float ap=80;\n\n", false},                    // 29 far distance of the tunnel
    {"float aU(float a){return sqrt(a);}\n\n", false},  // 30 fog curve, square root
    {shader_scenes_tunnel, true},                   // 31 tunnel scene
    {shader_image_copy_main, true},                 // 32 copy main
    {"AR", false}, {"AH", false}, {"AM", false}, {"AS", false}, {"AK", false},  // 33-37 uniform names
    {shader_scenes_city, true},                     // 38 city scene
    {"AJ", false}, {"AQ", false}, {"AG", false}, {"AN", false}, {"AI", false},  // 39-43 uniform names
};

inline constexpr int kStringCount = int(sizeof kStringEntries / sizeof kStringEntries[0]);

// The player takes the tracks of these slots for the camera: they hold empty names.
static_assert(kStrCameraPosition < kStringCount && kStrCameraRotation < kStringCount &&
                  kStrFieldOfView < kStringCount && kStringEntries[kStrCameraPosition].text[0] == 0 &&
                  kStringEntries[kStrCameraRotation].text[0] == 0 && kStringEntries[kStrFieldOfView].text[0] == 0,
              "the camera slots hold the camera tracks' empty names");

inline constexpr std::array<const char*, kStringCount> StringTable = [] {
  std::array<const char*, kStringCount> table{};
  for (int i = 0; i < kStringCount; ++i) table[i] = kStringEntries[i].text;
  return table;
}();

// StringTable slot of the uniform named by the n characters at s, or -1.
constexpr int32_t uniformSlot(const char* s, int n) {
  if (n <= 0) return -1;
  for (int32_t slot = 0; slot < kStringCount; ++slot) {
    const StringEntry& e = kStringEntries[slot];
    if (e.shaderFile) continue;
    int i = 0;
    while (i < n && e.text[i] != 0 && e.text[i] == s[i]) ++i;
    if (i == n && e.text[i] == 0) return slot;
  }
  return -1;
}

constexpr int kFragmentSlots = 52;
constexpr int kProgramCount = 16;

// StringTable entry held by each FragmentList slot.
extern const int32_t FragmentListEntries[kFragmentSlots];
extern const ProgramDesc ProgramDescs[kProgramCount];
