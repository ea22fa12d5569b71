/*
 * Draws a render target through a scene's grade program into one scratch float framebuffer that
 * persists across calls. bindScratch creates the framebuffer and texture once and reallocates the
 * texture only when the requested size changes. drawThroughGrade saves the active unit and unit
 * 0's texture, zeroes the grade's animated uniforms around a single full-viewport draw, then puts
 * both back.
 */
#include "player/stage_view.h"

#include <vector>

#include "player/gl.h"
#include "player/passes.h"
#include "player/player.h"
#include "player/programs.h"
#include "player/timeline.h"

namespace stage_view {
namespace {

// The scratch target, resized to the target drawn.
GLuint scratchFramebuffer = 0;
GLuint scratchTexture = 0;
// Size the scratch texture was last allocated at; 0 by 0 until the first allocation.
int scratchWidth = 0, scratchHeight = 0;

// Binds the scratch framebuffer at the given size (texture unit 0 active).
void bindScratch(int width, int height) {
  // Name 0 means nothing has been created yet; the names made here are then reused by every later
  // call.
  if (scratchFramebuffer == 0) {
    GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &scratchFramebuffer);
    gl::core11.genTextures(1, &scratchTexture);
  }
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, scratchFramebuffer);
  // At an unchanged size the texture is already attached, so binding the framebuffer is enough.
  if (width == scratchWidth && height == scratchHeight) return;
  gl::core11.bindTexture(GL_TEXTURE_2D, scratchTexture);
  gl::core11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                                 scratchTexture, 0);
  scratchWidth = width;
  scratchHeight = height;
}

GLint location(GLuint program, const char* name) {
  return GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, name);
}

}  // namespace

uint32_t drawThroughGrade(int target, int scene, float time) {
  const ShowTables& show = player::tables();
  const int offset = timeline::passListOffset(scene);
  // The entry at offset + stageEnds[Grade] in the pass list is read as the grade pass's index in
  // the passes table.
  const int gradePass = show.passLists[offset + show.stageEnds[static_cast<int>(Stage::Grade)]];
  const GLuint program = programs::programName(show.passes[gradePass].program);
  const passes::Size size = passes::currentTargetSize(target);

  // Saved here and put back at the end of the call.
  GLint activeUnit = GL_TEXTURE0, unit0Texture = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  // GL_TEXTURE_BINDING_2D reports the binding of the active unit, so unit 0 must be made active
  // before it is read.
  GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit0Texture);

  // On a resize this rebinds unit 0's texture, so it must come after the binding is saved.
  bindScratch(size.width, size.height);
  const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
  GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(1, &drawBuffer);
  gl::core11.viewport(0, 0, size.width, size.height);
  gl::core11.bindTexture(GL_TEXTURE_2D, passes::targetTexture(target));

  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
  // The animated uniforms the grade uses (its fades and slide) go to zero.
  struct Animated {
    const char* name;
    int components;
    float value[4];
  };
  std::vector<Animated> animated;
  // Indexed by StringTable slot; when two tracks share a slot, the later scene's track sets its
  // width.
  std::vector<int> width(size_t(show.stringCount), 0);
  for (int s = 0; s < timeline::sceneCount(); ++s)
    for (int j = 0; j < timeline::trackCount(s); ++j)
      width[size_t(timeline::sceneTrack(s, j).uniformSlot)] = timeline::sceneTrack(s, j).componentCount;
  static const float kZero[4] = {0, 0, 0, 0};
  // For example, a slot animated by a 3-component track saves 3 floats and receives a vec3 of
  // zeros. Slots the grade program lacks (loc < 0) are skipped, so nothing is restored for them.
  for (int slot = 0; slot < show.stringCount; ++slot) {
    if (width[size_t(slot)] == 0) continue;
    const GLint loc = location(program, show.strings[slot]);
    if (loc < 0) continue;
    Animated a{show.strings[slot], width[size_t(slot)], {0, 0, 0, 0}};
    // The current values are read before zeroing so that the loop after the draw can write them
    // back.
    GL_PROC(PFNGLGETUNIFORMFVPROC, glGetUniformfv)(program, loc, a.value);
    passes::uploadUniform(program, a.name, a.components, kZero);
    animated.push_back(a);
  }
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(location(program, "Y"), float(size.width), float(size.height));
  GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(location(program, "aI"), time);
  GL_PROC(PFNGLUNIFORM1IPROC, glUniform1i)(location(program, "V[0]"), 0);
  // One rectangle over clip space from -1 to 1 covers the whole viewport, so each scratch texel is
  // written once.
  gl::core11.recti(-1, -1, 1, 1);

  // The fades and slide keep the values the scene's tracks gave them.
  for (const Animated& a : animated) passes::uploadUniform(program, a.name, a.components, a.value);
  // Order matters: the texture is rebound while unit 0 is still active, and only then is the saved
  // unit restored.
  gl::core11.bindTexture(GL_TEXTURE_2D, GLuint(unit0Texture));
  GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GLenum(activeUnit));
  return scratchFramebuffer;
}

}  // namespace stage_view
