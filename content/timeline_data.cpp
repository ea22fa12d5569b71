#include "content/timeline_data.h"

namespace showdata {

// Scene i runs from sceneStarts[i] (inclusive) to sceneStarts[i + 1] (exclusive), in beats.
const float sceneStarts[kSceneCount + 1] = {
    0,   22,  60,  64,  92,  96,  124, 168, 200, 208, 216, 224, 232, 264,
    296, 312, 328, 344, 360, 391, 408, 424, 440, 472, 488, 504, 560,
};

}  // namespace showdata
