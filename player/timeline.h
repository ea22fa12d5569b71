// timeline.h: scene selection, track evaluation and the camera.
//
// The show is the tables' scenes on one timeline measured in beats, from 0 to
// the end beat (the start after the last scene's). Each frame the caller
// passes the timeline time t; selectScene finds, from scratch, the scene
// holding t and the local time u = t - start (single precision);
// evaluateScene evaluates that scene's tracks at u into a SceneState the
// caller owns: the TrackValue slots, and, from its three camera tracks (the
// tables' camera slots),
// the camera matrix (uploaded as uV) and the field-of-view pair (uploaded as
// aZ). The caller hands that state to the passes that upload it; nothing
// else carries over between frames.
#pragma once
#include <cstdint>

#include "player/tracks.h"

namespace timeline {

// The number of scenes and the end beat of the tables in use.
int sceneCount();
float endBeat();

// Scene holding t and its local time; false when t >= endBeat() (the show is over).
bool selectScene(float t, int& scene, float& localTime);

// A scene evaluated at one local time: what its passes upload.
struct SceneState {
  int scene = -1;     // the scene evaluated; -1: none (past the show)
  float local = 0;    // its local time, in beats
  float trackValues[kTrackValueSlots][4] = {};  // slot j: the scene's track j
  float cameraMatrix[16] = {};  // column-major: rotation in m0..m10, position in m12..m14
  float fieldOfView[2] = {};    // (aspect * tan v, tan v), uploaded as aZ
};

// Fills `state` for `scene` at `localTime`: TrackValue slots 0 ..
// trackCount(scene)-1, the camera matrix and the field-of-view pair; the
// screen size gives the aspect ratio.
void evaluateScene(int scene, float localTime, int screenWidth, int screenHeight, SceneState& state);

int passListOffset(int scene);  // offset of the scene's pass list in the PassList storage
int trackCount(int scene);
const Track& sceneTrack(int scene, int j);

// The camera arithmetic of evaluateScene, also used by tests and tools.
// Rotation from pitch x0, yaw x1 and roll x2 (radians) into m0..m11 (m3, m7, m11 = 0).
void rotationMatrix(float x0, float x1, float x2, float m[16]);
// (aspect * tan v, tan v) for the half vertical opening angle v.
void fieldOfViewPair(float v, int screenWidth, int screenHeight, float out[2]);
// Sine of a single-precision angle, rounded to single precision.
float sineSingle(float x);

}  // namespace timeline
