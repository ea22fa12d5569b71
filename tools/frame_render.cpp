// frame_render.cpp: rendering frames of the show headless, and labels.
//
// Stages and where they are read: scene = render target 3 after the scene
// pass; lens = target 4 after the lens (or copy) pass; composite = target 3
// after the bloom composite; grade = target 4 after the grade; final = the
// window after the anti-aliasing pass. The first three hold linear, unbounded
// colour and are drawn through the scene's grade program with no fade or slide
// (stage_view::drawThroughGrade), which applies its tone curve and encoding,
// so that they can be looked at; the last two are written as they are. The
// distance channel is not written.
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
#include "content/passes.h"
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
#include "tools/pixel_font.h"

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

namespace {

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + .5f); }

}  // namespace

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
  if (stage.linear) return readBack(stage_view::drawThroughGrade(target, scene, t), true, size);
  return readBack(passes::framebufferName(target), target >= 0, size);
}

Picture Renderer::readBack(uint32_t framebuffer, bool attachment, passes::Size size) {
  std::vector<float> rgba(size_t(size.width) * size_t(size.height) * 4);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
  if (attachment) glReadBuffer(GL_COLOR_ATTACHMENT0);
  gl::core11.finish();
  gl::core11.readPixels(0, 0, size.width, size.height, GL_RGBA, GL_FLOAT, rgba.data());
  Picture picture(size.width, size.height);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      const float* p = &rgba[(size_t(size.height - 1 - y) * size_t(size.width) + size_t(x)) * 4];
      uint8_t* q = picture.at(x, y);
      for (int c = 0; c < 3; ++c) q[c] = toByte(p[c]);
    }
  return picture;
}

// ---------------------------------------------------------------------------
// Labels

void drawLabel(Picture& pic, int x, int y, const std::string& text, int scale) {
  const int boxW = int(text.size()) * 4 * scale + scale, boxH = 7 * scale;
  for (int j = std::max(y, 0); j < std::min(y + boxH, pic.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + boxW, pic.width); ++i) {
      uint8_t* q = pic.at(i, j);
      q[0] = q[1] = q[2] = 0;
    }
  pixelfont::drawText(pic.rgb.data(), pic.width, pic.height, x + scale, y + scale, text, scale, 255, 255, 255);
}

}  // namespace framerender
