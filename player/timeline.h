// timeline.h: scene selection, track evaluation and the camera.
//
// The show is 26 scenes on one timeline measured in beats (0 to 560). Each
// frame the caller passes the timeline time t; selectScene finds, from scratch,
// the scene holding t and the local time u = t - start (single precision);
// evaluateScene evaluates that scene's tracks at u into the TrackValue slots,
// and its three camera tracks (uniform slots 21 position, 22 rotation, 23 field
// of view) rewrite the camera matrix (uploaded as uV) and the field-of-view
// pair (uploaded as aZ). Nothing else carries over between frames.
#pragma once
#include <cstdint>

#include "player/tracks.h"

namespace timeline {

constexpr int kSceneCount = ::kSceneCount;
constexpr float kEndBeat = 560.0f;

// Scene holding t and its local time; false when t >= 560 (the show is over).
bool selectScene(float t, int& scene, float& localTime);

// Fills TrackValue slots 0 .. trackCount(scene)-1, the camera matrix and the
// field-of-view pair; the screen size gives the aspect ratio.
void evaluateScene(int scene, float localTime, int screenWidth, int screenHeight);

int passListOffset(int scene);  // 0 ring, 29 tunnel or 58 city
int trackCount(int scene);
const Track& sceneTrack(int scene, int j);

extern float trackValues[16][4];  // TrackValue slots, reused by every scene
extern float cameraMatrix[16];    // column-major: rotation in m0..m10, position in m12..m14
extern float fieldOfView[2];      // (aspect * tan v, tan v), uploaded as aZ

// The camera arithmetic of evaluateScene, also used by tests and tools.
// Rotation from pitch x0, yaw x1 and roll x2 (radians) into m0..m11 (m3, m7, m11 = 0).
void rotationMatrix(float x0, float x1, float x2, float m[16]);
// (aspect * tan v, tan v) for the half vertical opening angle v.
void fieldOfViewPair(float v, int screenWidth, int screenHeight, float out[2]);
// Sine of a single-precision angle, rounded to single precision.
float sineSingle(float x);

}  // namespace timeline
