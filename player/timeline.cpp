#include "player/timeline.h"


#include "synth/extended_math.h"

namespace timeline {

namespace {

// sin(x + pi/2) with the sum rounded to single precision first.
constexpr float kQuarterTurn = 1.5707964f;

}  // namespace

// The single-precision sine is the correctly rounded extended-precision sine
// rounded once to float (basic operations only, so the same bits on every
// processor; the caller's control word must select the 64-bit significand).
float sineSingle(float x) { return static_cast<float>(synth::sinExtended(x)); }

void rotationMatrix(float x0, float x1, float x2, float m[16]) {
  // Ry(x1) . Rx(-x0) . Rz(-x2); each cosine is the sine of the angle plus
  // pi/2 with the sum in single precision, and the yaw is negated first.
  const float s0 = sineSingle(x0), c0 = sineSingle(x0 + kQuarterTurn);
  const float s1 = sineSingle(-x1), c1 = sineSingle(-x1 + kQuarterTurn);
  const float s2 = sineSingle(x2), c2 = sineSingle(x2 + kQuarterTurn);
  m[0] = c2 * c1 - s1 * (s2 * s0);
  m[1] = s2 * c1 + s1 * (c2 * s0);
  m[2] = -(s1 * c0);
  m[3] = 0.0f;
  m[4] = -(s2 * c0);
  m[5] = c2 * c0;
  m[6] = s0;
  m[7] = 0.0f;
  m[8] = c2 * s1 + c1 * (s2 * s0);
  m[9] = s2 * s1 - c1 * (c2 * s0);
  m[10] = c1 * c0;
  m[11] = 0.0f;
}

void fieldOfViewPair(float v, int screenWidth, int screenHeight, float out[2]) {
  // tan v: the extended sine over the single-precision cosine, divided in
  // extended precision and rounded once to single. The division follows the
  // x87 precision field, 64 bits here: the player sets it before its first
  // evaluation (show::precalculationScene), the tools before theirs.
  const float cosine = sineSingle(v + kQuarterTurn);
  const float tangent = static_cast<float>(synth::sinExtended(v) / static_cast<long double>(cosine));
  const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  out[0] = aspect * tangent;
  out[1] = tangent;
}

int sceneCount() { return player::tables().sceneCount; }

float endBeat() { return player::tables().sceneStarts[sceneCount()]; }

bool selectScene(float t, int& scene, float& localTime) {
  for (int i = 0; i < sceneCount(); ++i) {
    if (player::tables().sceneStarts[i + 1] > t) {
      scene = i;
      localTime = t - player::tables().sceneStarts[i];
      return true;
    }
  }
  return false;
}

int passListOffset(int scene) { return player::tables().scenePassLists[scene]; }

int trackCount(int scene) { return player::tables().sceneTracks[scene].count; }

const Track& sceneTrack(int scene, int j) {
  const ShowTables& show = player::tables();
  return show.tracks[show.sceneTracks[scene].firstInt / kIntsPerTrack + j];
}

void evaluateScene(int scene, float localTime, int screenWidth, int screenHeight, SceneState& state) {
  state.scene = scene;
  state.local = localTime;
  float* m = state.cameraMatrix;
  for (int j = 0; j < trackCount(scene); ++j) {
    const Track& track = sceneTrack(scene, j);
    float* v = state.trackValues[j];
    tracks::evaluateTrack(player::tables().keys, track, localTime, v);

    const CameraSlots& camera = player::tables().camera;
    if (track.uniformSlot == camera.position) {
      m[12] = v[0];
      m[13] = v[1];
      m[14] = v[2];
      m[15] = 1.0f;
    } else if (track.uniformSlot == camera.rotation) {
      rotationMatrix(v[0], v[1], v[2], m);
    } else if (track.uniformSlot == camera.fieldOfView) {
      fieldOfViewPair(v[0], screenWidth, screenHeight, state.fieldOfView);
    }
  }
}

}  // namespace timeline
