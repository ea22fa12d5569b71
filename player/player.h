// player.h: the player's record types and the tables it plays.
//
// The player reads the show as constant tables: the StringTable and the
// FragmentList that programs are built from, the render targets, passes and
// pass lists of the frame chain, the scene table, the tracks and their keys,
// and the font and text words. It never names the tables themselves: the
// entry sequence hands it one ShowTables record (useTables) before start-up,
// and every part of the player reads through tables().
#pragma once
#include <cstdint>

// Every table's size comes with the tables (ShowTables); the player sizes
// nothing after the show it plays.

// TrackValue slots: the most tracks one scene may have.
constexpr int kTrackValueSlots = 16;

// The camera: the tracks whose uniform slot is one of these StringTable
// slots (the tables' own, entries holding empty names) drive the camera; the
// timeline turns them into the camera matrix and the field-of-view pair.
struct CameraSlots {
  int32_t position;     // 3 components: x, y, z
  int32_t rotation;     // 3 components: pitch, yaw, roll
  int32_t fieldOfView;  // 1 component
};

// --- Programs -------------------------------------------------------------------
// A program is a run of the FragmentList; its source is the exact
// concatenation of the StringTable entries its slots hold.
struct ProgramDesc {
  int32_t fragmentCount;  // number of FragmentList slots
  int32_t firstSlot;      // first FragmentList slot
};

// --- Render targets and passes --------------------------------------------------
// Targets are framebuffers of RGBA32F textures; precalculation targets (flag 1)
// are drawn once before playback and keep GL_REPEAT, per-frame targets (flag 0)
// are redrawn every frame and clamp with GL_CLAMP. Pass lists are stored as a
// count followed by that many pass indices; scenes name a list by its offset.
struct RenderTarget {
  int32_t attachments;    // colour attachments, 1 to 6
  int32_t width;          // texels, or 0 for the screen size
  int32_t height;         // texels, read only when width is not 0
  int32_t divisor;        // applied to both sizes, truncating
  int32_t precalculated;  // 1: drawn once, repeats; 0: drawn per frame, clamps
  int32_t unused;         // always 0
};

struct PassDesc {
  int32_t program;      // program number
  int32_t targetPlus1;  // 0 = the window, k + 1 = target k
};

struct PassInputs {
  int32_t count;        // 0 to 6
  int32_t pairs[6][2];  // (texture index, unused word)
};

// The stages of a frame, in the order its passes reach them: the scene
// picture, the lens effects, the bloom composite, the grade, the picture on
// the window.
enum class Stage { Scene, Lens, Composite, Grade, Final };
constexpr int kStageCount = 5;

// --- Tracks -----------------------------------------------------------------------
// One track record: ten signed 32-bit integers (see player/tracks.h for the keys).
struct Track {
  int32_t uniformSlot;     // StringTable index of the uniform name (or one of the tables' camera slots)
  int32_t componentCount;  // 1 to 4
  int32_t keys[8];         // (first key index, key count) for components 0..3; unused pairs 0
};
constexpr int kIntsPerTrack = 10;

// --- Scenes -----------------------------------------------------------------------
// Scene i runs from its start (inclusive) to the next scene's start
// (exclusive), in beats; the entry after the last scene ends the show.
struct SceneTracks {
  int32_t firstInt;  // offset of the scene's first Track in 32-bit integers (10 per Track)
  int32_t count;     // its Track count
};

// --- The tables, as one record --------------------------------------------------------
// Storage the player fills, sized by the tables: the content provides it.
struct PlayerStorage {
  uint32_t* programNames;      // programCount GL program names
  const char** fragmentTexts;  // fragmentSlotCount texts handed to the GL
  uint32_t* framebufferNames;  // targetCount + 1 (entry 0: the window)
  uint32_t* textureNames;      // textureCount: every target's attachments, in target order
  int32_t* firstTextures;      // targetCount: index in textureNames of each target's attachment 0
};

struct ShowTables {
  int32_t stringCount;                   // StringTable entries
  int32_t sceneCount;                    // scenes on the timeline
  int32_t fragmentSlotCount;             // FragmentList slots
  int32_t programCount;
  int32_t targetCount;
  int32_t textureCount;                  // the targets' attachments together
  int32_t passCount;
  int32_t fontWordCount;
  int32_t textWordCount;
  CameraSlots camera;                    // the camera tracks' StringTable slots
  PlayerStorage storage;
  const char* const* strings;            // stringCount entries
  const int32_t* fragmentListEntries;    // StringTable entry of each FragmentList slot
  const ProgramDesc* programs;           // programCount
  const RenderTarget* targets;           // targetCount
  const PassDesc* passes;                // passCount
  const PassInputs* passInputs;          // passCount
  const int32_t* passLists;              // the pass lists, each a count and its pass numbers
  const int32_t* stageEnds;              // per Stage: position in every pass list (1-based) of its last pass
  const float* sceneStarts;              // sceneCount + 1 starts, in beats; the last ends the show
  const int32_t* scenePassLists;         // pass-list offset of each scene
  const SceneTracks* sceneTracks;        // track range of each scene
  const Track* tracks;                   // every scene's tracks, in scene order
  const uint32_t* keys;                  // the PackedKey table
  const int32_t* fontWords;              // fontWordCount, uploaded as `h`
  const int32_t* textWords;              // textWordCount, uploaded as `i`
};

namespace player {

// The tables every part of the player reads from now on.
void useTables(const ShowTables& tables);
const ShowTables& tables();

}  // namespace player
