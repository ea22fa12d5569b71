// demotool keys [--scene S] --beat T [--size WxH]: the timeline's state at
// timeline time T: the chosen scene and local time, each track's name (as the
// keys write it, with the uniform it animates) and value, the camera matrix
// (uV, column by column) and the field-of-view pair aZ. With --scene the given
// scene is evaluated at T minus its start, even outside its interval (to
// inspect keys before or after it). The aspect ratio of aZ comes from --size,
// 1280x720 by default.
#include <cmath>
#include <cstdio>
#include <string>

#include "content/show_record.h"
#include "player/timeline.h"
#include "synth/synth.h"
#include "tools/demotool.h"

namespace {

int runKeys(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok() || !options.onlyKnown({"scene", "beat", "size"})) return demotool::fail(options.error());
  if (!options.has("beat")) return demotool::fail("keys needs --beat T");
  const float beat = static_cast<float>(options.number("beat", 0.0));
  int width = 1280, height = 720;
  if (options.has("size") && !options.size("size", width, height)) return demotool::fail(options.error());
  const long forced = options.integer("scene", -1);
  if (!options.ok()) return demotool::fail(options.error());
  if (!std::isfinite(beat)) return demotool::fail("--beat must be a finite number");

  int scene = 0;
  float local = 0.0f;
  if (options.has("scene")) {
    if (forced < 0 || forced >= showrecord::kSceneCount)
      return demotool::fail("--scene must be 0 to " + std::to_string(showrecord::kSceneCount - 1));
    scene = static_cast<int>(forced);
    local = beat - showrecord::sceneStart(scene);
  } else if (beat < 0) {
    return demotool::fail("--beat must be 0 or more (or choose the scene with --scene)");
  } else if (!timeline::selectScene(beat, scene, local)) {
    char message[96];
    std::snprintf(message, sizeof message, "beat %.9g is at or after the end of the show (%g)", beat,
                  double(showrecord::kEndBeat));
    return demotool::fail(message);
  }

  // The show evaluates the field of view after the song render has set the
  // x87 control word; do the same here so the division rounds identically.
  synth::setFpuDefaultState();
  timeline::SceneState state;
  timeline::evaluateScene(scene, local, width, height, state);

  const showrecord::World world = showrecord::kScenes[scene].world;
  std::printf("scene: %d\n", scene);
  std::printf("local time: %.9g\n", local);
  std::printf("pass list: %d\n", timeline::passListOffset(scene));
  for (int j = 0; j < timeline::trackCount(scene); ++j) {
    const Track& track = timeline::sceneTrack(scene, j);
    // The name the keys give the track, and the uniform it animates (the camera's have none).
    const char* uniform = showrecord::uniformName(track.uniformSlot);
    std::printf(uniform[0] != 0 ? "%s (%s):" : "%s:", showrecord::trackName(world, track.uniformSlot), uniform);
    for (int c = 0; c < track.componentCount; ++c) std::printf(" %.9g", state.trackValues[j][c]);
    std::printf("\n");
  }
  for (int c = 0; c < 4; ++c) {
    const float* m = state.cameraMatrix + 4 * c;
    std::printf("uV[%d]: %.9g %.9g %.9g %.9g\n", c, m[0], m[1], m[2], m[3]);
  }
  std::printf("aZ: %.9g %.9g\n", state.fieldOfView[0], state.fieldOfView[1]);
  return 0;
}

const demotool::Command reg{"keys", "keys [--scene S] --beat T [--size WxH]", &runKeys};

}  // namespace
