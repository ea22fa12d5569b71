#include "content/timeline_data.h"

namespace showdata {

// Scene i runs from sceneStarts[i] (inclusive) to sceneStarts[i + 1] (exclusive), in beats.
const float sceneStarts[kSceneCount + 1] = {
    0,   22,  60,  64,  92,  96,  124, 168, 200, 208, 216, 224, 232, 264,
    296, 312, 328, 344, 360, 391, 408, 424, 440, 472, 488, 504, 560,
};

// Pass list of each scene: 0 ring, 29 tunnel, 58 city (offsets into the PassList storage).
const int32_t scenePassLists[kSceneCount] = {
    0,  29, 29, 29, 29, 58, 58, 29, 29, 29, 29, 29, 58,  //  0 .. 12
    58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 0,  0,   // 13 .. 25
};

// (offset of the scene's first Track in 32-bit integers = 10 x its index, Track count).
const SceneTracks sceneTrackRanges[kSceneCount] = {
    {0, 8},      //  0 ring: intro over the towers
    {80, 11},    //  1 tunnel
    {190, 11},   //  2 tunnel
    {300, 11},   //  3 tunnel
    {410, 11},   //  4 tunnel
    {520, 12},   //  5 city
    {640, 12},   //  6 city
    {760, 11},   //  7 tunnel
    {870, 11},   //  8 tunnel
    {980, 11},   //  9 tunnel
    {1090, 11},  // 10 tunnel
    {1200, 11},  // 11 tunnel
    {1310, 12},  // 12 city
    {1430, 12},  // 13 city
    {1550, 16},  // 14 city: the screen over the cover plate
    {1710, 16},  // 15 city
    {1870, 16},  // 16 city
    {2030, 16},  // 17 city
    {2190, 12},  // 18 city
    {2310, 12},  // 19 city: the crafts
    {2430, 12},  // 20 city
    {2550, 12},  // 21 city
    {2670, 12},  // 22 city
    {2790, 12},  // 23 city
    {2910, 8},   // 24 ring
    {2990, 8},   // 25 ring: finale, the crafts rise
};

}  // namespace showdata
