#include "content/strings.h"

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
