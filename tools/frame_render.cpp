// frame_render.cpp: rendering frames of the show headless, and labels.
//
// Stages and where they are read: scene = render target 3 after the scene
// pass; lens = target 4 after the lens (or copy) pass; composite = target 3
// after the bloom composite; grade = target 4 after the grade; final = the
// window after the anti-aliasing pass. The first three hold linear, unbounded
// colour and are drawn through the scene's grade program with no fade or slide
// (stage_view::drawThroughGrade), which applies its tone curve and encoding,
// so that they can be looked at; the last two are written as they are. The
// distance channel is not written. Frames are read through the tool's one
// read-back (tools/support/gl_read.h).
//
// Uniform history: in the show a track uniform that the current scene does not
// animate keeps, per program, the value the last scene animating it uploaded.
// To give the same picture without playing the whole show, every scene before
// the rendered one is evaluated at the last float time before its end and its
// track uniforms are uploaded to the programs of its pass list, in timeline
// order, after the precalculation step.
#include "tools/frame_render.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/session.h"
#include "app/startup.h"
#include "content/graph.h"
#include "content/timeline_data.h"
#include "platform/headless/headless.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/platform.h"
#include "player/programs.h"
#include "player/stage_view.h"
#include "player/timeline.h"
#include "synth/synth.h"
#include "tools/demotool.h"
#include "tools/support/gl_read.h"

namespace framerender {

// ---------------------------------------------------------------------------
// Stages

constexpr StageDesc kStages[] = {
    {"scene", Stage::Scene, true},
    {"lens", Stage::Lens, true},
    {"composite", Stage::Composite, true},
    {"grade", Stage::Grade, false},
    {"final", Stage::Final, false},
};

const StageDesc* findStage(const std::string& name) {
  for (const StageDesc& s : kStages)
    if (name == s.name) return &s;
  return nullptr;
}

const StageDesc& finalStage() { return kStages[4]; }

std::string sceneKind(int scene) {
  std::string kind = app::sceneKind(scene);
  for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kind;
}

// ---------------------------------------------------------------------------
// Rendering

Renderer::Renderer(int width, int height) {
  headless::setScreenSize(width, height);
  app::startUp({.first = app::Phase::Display, .wait = false});
}

Picture Renderer::render(float t, const StageDesc& stage, int* sceneOut, timeline::SceneState* stateOut) {
  // The uniforms that playing up to this scene would have left in each program.
  int scene = -1;
  const int target = app::renderStage(t, stage.stage, &scene, stateOut);
  if (sceneOut) *sceneOut = scene;
  const passes::Size size = passes::currentTargetSize(target);
  if (stage.linear) return demotool::readImage(stage_view::drawThroughGrade(target, scene, t), 0, size.width, size.height);
  return demotool::readImage(passes::framebufferName(target), target >= 0 ? 0 : -1, size.width, size.height);
}

}  // namespace framerender
