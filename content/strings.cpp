#include "content/strings.h"

// Fragment texts compacted from shaders/**/*.glsl at build time.
extern const char shader_common_header[];
extern const char shader_common_lighting[];
extern const char shader_common_march_main[];
extern const char shader_image_lens_dirt[];
extern const char shader_image_texgen[];
extern const char shader_image_text[];
extern const char shader_image_lens[];
extern const char shader_image_lens_main[];
extern const char shader_image_downsample[];
extern const char shader_image_blur_header[];
extern const char shader_image_blur_main[];
extern const char shader_image_composite[];
extern const char shader_image_grade[];
extern const char shader_image_fxaa[];
extern const char shader_image_copy_main[];
extern const char shader_scenes_ring[];
extern const char shader_scenes_tunnel[];
extern const char shader_scenes_city[];

const char* const StringTable[kStringCount] = {
    shader_common_header,                         //  0 common header
    shader_image_lens_dirt,                       //  1 lens dirt main
    shader_image_texgen,                          //  2 texture generator main
    shader_image_text,                            //  3 text rasteriser (complete)
    "float ap=400;\n\n",                          //  4 far distance of the open scenes
    shader_common_lighting,                       //  5 lighting library
    "float aU(float a){return a;}\n\n",           //  6 fog curve, identity
    shader_scenes_ring,                           //  7 ring scene
    shader_common_march_main,                     //  8 ray-march main
    shader_image_lens,                            //  9 lens fragment
    shader_image_lens_main,                       // 10 lens main
    shader_image_downsample,                      // 11 downsample (complete)
    shader_image_blur_header,                     // 12 blur header
    "vec2 g=vec2(1,0);\n\n",                      // 13 blur direction, horizontal
    "float f=2;\n\n",                             // 14 blur step 2
    shader_image_blur_main,                       // 15 blur main
    "vec2 g=vec2(0,1);\n\n",                      // 16 blur direction, vertical
    "float f=3;\n\n",                             // 17 blur step 3
    shader_image_composite,                       // 18 bloom composite (complete)
    shader_image_grade,                           // 19 grade
    shader_image_fxaa,                            // 20 anti-aliasing (complete)
    "",                                           // 21 camera position track (no uniform)
    "",                                           // 22 camera rotation track (no uniform)
    "",                                           // 23 field-of-view track (no uniform)
    "AC", "AD", "AO", "AT", "AP",                 // 24-28 uniform names
    "float ap=80;\n\n",                           // 29 far distance of the tunnel
    "float aU(float a){return sqrt(a);}\n\n",     // 30 fog curve, square root
    shader_scenes_tunnel,                         // 31 tunnel scene
    shader_image_copy_main,                       // 32 copy main
    "AR", "AH", "AM", "AS", "AK",                 // 33-37 uniform names
    shader_scenes_city,                           // 38 city scene
    "AJ", "AQ", "AG", "AN", "AI",                 // 39-43 uniform names
};

const int32_t FragmentListEntries[kFragmentSlots] = {
    0,  1,                    // program 0: lens dirt
    0,  2,                    // program 1: texture generator
    3,                        // program 2: text
    0,  4,  5,  6,  7,  8,    // program 3: ring scene
    0,  4,  9,  10,           // program 4: lens
    11,                       // program 5: downsample
    12, 13, 14, 15,           // program 6: blur (1,0) step 2
    12, 16, 14, 15,           // program 7: blur (0,1) step 2
    12, 13, 17, 15,           // program 8: blur (1,0) step 3
    12, 16, 17, 15,           // program 9: blur (0,1) step 3
    18,                       // program 10: bloom composite
    0,  19,                   // program 11: grade
    20,                       // program 12: anti-aliasing to the window
    0,  29, 5,  30, 31, 8,    // program 13: tunnel scene
    0,  29, 9,  32,           // program 14: copy of the scene picture
    0,  4,  5,  6,  38, 8,    // program 15: city scene
};

const ProgramDesc ProgramDescs[kProgramCount] = {
    {2, 0},  {2, 2},  {1, 4},  {6, 5},  {4, 11}, {1, 15}, {4, 16}, {4, 20},
    {4, 24}, {4, 28}, {1, 32}, {2, 33}, {1, 35}, {6, 36}, {4, 42}, {6, 46},
};
