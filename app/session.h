// session.h: the developer's share of the core session: jumping to a beat,
// rendering up to a named stage, drawing after a jump, rebuilding the
// programs. The start-up (app/startup.h) and the song render (app/song.h)
// are the rest of it. These calls live in the library app_dev with the
// player's developer parts; the shipped exe links neither.
#pragma once
#include <vector>

#include "player/player.h"
#include "player/program_rebuild.h"
#include "player/shader_files.h"
#include "player/uniform_history.h"

namespace app {

// Jumps to `beat` as a run from the start would arrive there: the scene
// holding it, the uniforms the scenes before it leave, its tracks evaluated
// at `beat` (at the screen size) into the state returned. Its scene is -1
// past the show.
timeline::SceneState seekTo(float beat);

// Jumps to `beat` and runs its scene's passes up to the end of `stage`;
// returns the target drawn last (-1: the window). `scene` (optional) gets the
// scene; past the show nothing is drawn and it gets -1. `state` (optional)
// gets the scene's evaluation the passes uploaded.
int renderStage(float beat, Stage stage, int* scene = nullptr, timeline::SceneState* state = nullptr);

// One frame at `beat` in a run that may jump: when the beat's scene is
// neither `lastScene` nor the one after it, the uniforms are restored as a
// run from the start would leave them before the frame is drawn. Returns
// where it drew: the scene is -1 past the show (nothing drawn).
uniform_history::Position drawFrameAfter(int lastScene, float beat);

// The shader file whose compacted text is StringTable entry `index`, or
// nullptr for the entries written as literals.
const shader_compact::EmbeddedFile* shaderFileForString(int index);

// Builds the programs again from `strings` (one text for each StringTable
// entry), all or nothing (programs::rebuildPrograms); when they
// all build, the precalculated textures are drawn again from them: all of
// them, or with `previous` (the texts the running programs were built from)
// only the precalculated targets a pass draws with a program whose texts
// changed. Returns each failed program with its GL log.
std::vector<programs::BuildFailure> rebuildPrograms(const char* const* strings,
                                                    const char* const* previous = nullptr);

// Draws precalculated target `target` again from the tables in use, with
// the passes and uniforms of the start-up's precalculation step (after the
// text grid changed: target 2, the text pages).
void redrawTarget(int target);

}  // namespace app
