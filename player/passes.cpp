/*
 * Creates the show's render targets and plays passes over them. createRenderTargets records the
 * screen size and fills the tables' framebuffer, texture and first-texture storage.
 * framebufferName, targetTexture and currentTargetSize read that state afterwards, so it must run
 * before any pass. runPass binds one program and one target, uploads its uniforms and draws one
 * rectangle. runPassList and runPassListTo walk a pass list and filter each pass through passRuns.
 */
#include "player/passes.h"

#include "player/gl.h"
#include "player/player.h"
#include "player/programs.h"
#include "player/timeline.h"

namespace passes {
namespace {

// Screen size given to createRenderTargets; both stay 0 until it runs, so the window viewport and
// screen-sized targets read as 0 x 0 before then.
int createdWidth = 0;
int createdHeight = 0;

// runPass enables the first `attachments` entries, so fragment output k writes colour attachment
// k.
const GLenum kDrawBuffers[8] = {GL_COLOR_ATTACHMENT0,     GL_COLOR_ATTACHMENT0 + 1, GL_COLOR_ATTACHMENT0 + 2,
                                GL_COLOR_ATTACHMENT0 + 3, GL_COLOR_ATTACHMENT0 + 4, GL_COLOR_ATTACHMENT0 + 5,
                                GL_COLOR_ATTACHMENT0 + 6, GL_COLOR_ATTACHMENT0 + 7};

// Gives -1 for a name the program lacks; the GL ignores glUniform calls at location -1, so runPass
// passes it on unchecked.
GLint location(GLuint program, const char* name) {
  return GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, name);
}

}  // namespace

// Example: width 0 and divisor 2 on a 1280x720 screen give 640x360; width 300, height 200 and
// divisor 4 give 75x50 whatever the screen.
Size targetSize(int target, int screenWidth, int screenHeight) {
  const RenderTarget& t = player::tables().targets[target];
  if (t.width != 0) return {t.width / t.divisor, t.height / t.divisor};
  return {screenWidth / t.divisor, screenHeight / t.divisor};
}

Size currentTargetSize(int target) {
  // A negative target is the window, which takes the created screen size undivided.
  if (target < 0) return {createdWidth, createdHeight};
  return targetSize(target, createdWidth, createdHeight);
}

// Under Precalculation only passes into a target run, so the window pass (targetPlus1 0) is
// skipped. Under Frame the window pass runs, and so does a pass whose target has precalculated 0.
bool passRuns(int pass, Rule rule) {
  const int target = player::tables().passes[pass].targetPlus1 - 1;
  if (rule == Rule::Precalculation) return target >= 0;
  return target < 0 || player::tables().targets[target].precalculated == 0;
}

// Framebuffer names for targets -1 .. targetCount-1 (entry 0 is the window's
// framebuffer), the textures and each target's first texture, in the
// storage the tables provide.
uint32_t textureName(int n) { return player::tables().storage.textureNames[n]; }
// Offset by one because entry 0 holds the window's framebuffer, so r = -1 gives 0.
uint32_t framebufferName(int r) { return player::tables().storage.framebufferNames[r + 1]; }
uint32_t targetTexture(int target) {
  const PlayerStorage& storage = player::tables().storage;
  return storage.textureNames[storage.firstTextures[target]];
}

void createRenderTargets(int screenWidth, int screenHeight) {
  const ShowTables& show = player::tables();
  uint32_t* const framebufferNames = show.storage.framebufferNames;
  uint32_t* const textureNames = show.storage.textureNames;
  createdWidth = screenWidth;
  createdHeight = screenHeight;
  // Framebuffer 0 is the default framebuffer, so binding target -1 draws into the window.
  framebufferNames[0] = 0;
  GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(show.targetCount, &framebufferNames[1]);
  gl::core11.genTextures(show.textureCount, textureNames);
  // n counts textures across all targets in order, so each target's attachments form one
  // contiguous run; targets with 2 and 3 attachments get firstTextures 0 and 2 and use textures 0
  // to 4.
  int n = 0;
  for (int r = 0; r < show.targetCount; ++r) {
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, framebufferNames[r + 1]);
    const Size size = targetSize(r, screenWidth, screenHeight);
    show.storage.firstTextures[r] = n;
    for (int j = 0; j < player::tables().targets[r].attachments; ++j, ++n) {
      gl::core11.bindTexture(GL_TEXTURE_2D, textureNames[n]);
      // Null data allocates the float storage at the target's size without uploading anything.
      gl::core11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size.width, size.height, 0, GL_RGBA, GL_FLOAT, nullptr);
      gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Precalculated targets keep the GL default wrap mode, GL_REPEAT.
      if (player::tables().targets[r].precalculated == 0) {
        gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
      }
      // Attaches to the framebuffer bound at the top of this target's iteration.
      GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + j,
                                                                     GL_TEXTURE_2D, textureNames[n], 0);
    }
  }
}

void uploadUniform(uint32_t program, const char* name, int components, const float* value) {
  const GLint loc = location(program, name);
  // A missing uniform uploads nothing; any component count other than 1 to 3 falls through to
  // glUniform4fv.
  if (loc < 0) return;
  switch (components) {
    case 1: GL_PROC(PFNGLUNIFORM1FVPROC, glUniform1fv)(loc, 1, value); break;
    case 2: GL_PROC(PFNGLUNIFORM2FVPROC, glUniform2fv)(loc, 1, value); break;
    case 3: GL_PROC(PFNGLUNIFORM3FVPROC, glUniform3fv)(loc, 1, value); break;
    default: GL_PROC(PFNGLUNIFORM4FVPROC, glUniform4fv)(loc, 1, value); break;
  }
}

void uploadTracks(uint32_t program, const timeline::SceneState& state) {
  const int tracks = timeline::trackCount(state.scene);
  // Track j's value is trackValues[j], and its uniform name is the StringTable entry at its
  // uniformSlot.
  for (int j = 0; j < tracks; ++j) {
    const Track& track = timeline::sceneTrack(state.scene, j);
    uploadUniform(program, player::tables().strings[track.uniformSlot], track.componentCount, state.trackValues[j]);
  }
}

void runPass(int pass, Rule rule, float time, const timeline::SceneState& state) {
  const GLuint program = programs::programName(player::tables().passes[pass].program);
  const int target = player::tables().passes[pass].targetPlus1 - 1;

  // The program must be current first, because the glUniform calls below set uniforms of the
  // program in use.
  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, framebufferName(target));
  // For the window pass glDrawBuffers is skipped and the viewport stays the created screen size.
  Size viewport{createdWidth, createdHeight};
  if (target >= 0) {
    GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(player::tables().targets[target].attachments, kDrawBuffers);
    viewport = currentTargetSize(target);
  }
  gl::core11.viewport(0, 0, viewport.width, viewport.height);
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(location(program, "Y"), float(viewport.width), float(viewport.height));
  GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(location(program, "aI"), time);

  const PassInputs& in = player::tables().passInputs[pass];
  // Input k is sampled through V[k]; one digit at index 2 is rewritten, which covers up to ten
  // inputs, and the tables allow at most 6.
  char samplerName[] = "V[0]";
  for (int k = 0; k < in.count; ++k) {
    GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE0 + k);
    // Only the first word of each pair is read, as the texture index; unit k holds input k.
    gl::core11.bindTexture(GL_TEXTURE_2D, textureName(in.pairs[k][0]));
    samplerName[2] = char('0' + k);
    GL_PROC(PFNGLUNIFORM1IPROC, glUniform1i)(location(program, samplerName), k);
  }

  uploadTracks(program, state);
  GL_PROC(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)(location(program, "uV"), 1, GL_FALSE,
                                                         state.cameraMatrix);
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(location(program, "aZ"), state.fieldOfView[0],
                                           state.fieldOfView[1]);
  // The font and text words (h and i) are uploaded only under the precalculation rule.
  if (rule == Rule::Precalculation) {
    const ShowTables& show = player::tables();
    GL_PROC(PFNGLUNIFORM1IVPROC, glUniform1iv)(location(program, "h"), show.fontWordCount, show.fontWords);
    GL_PROC(PFNGLUNIFORM1IVPROC, glUniform1iv)(location(program, "i"), show.textWordCount, show.textWords);
  }
  // The rectangle covers clip space from -1 to 1, so the fragment program runs over the whole
  // viewport.
  gl::core11.recti(-1, -1, 1, 1);
}

// A list at offset holds its count and then its passes: for {3, 4, 7, 9} at 10, listLength(10) is
// 3 and listPass(10, 1) is 7.
int listLength(int offset) { return player::tables().passLists[offset]; }

int listPass(int offset, int k) { return player::tables().passLists[offset + 1 + k]; }

void runPassList(int offset, Rule rule, float time, const timeline::SceneState& state) {
  const int count = player::tables().passLists[offset];
  for (int k = 1; k <= count; ++k) {
    const int pass = player::tables().passLists[offset + k];
    if (passRuns(pass, rule)) runPass(pass, rule, time, state);
  }
}

int runPassListTo(int offset, Stage stage, float time, const timeline::SceneState& state) {
  const ShowTables& show = player::tables();
  int target = -1;
  // The end position comes from stageEnds and not from the list's count. Passes the frame rule
  // skips leave the result unchanged, and if none run the result stays -1.
  for (int k = 1; k <= show.stageEnds[static_cast<int>(stage)]; ++k) {
    const int pass = show.passLists[offset + k];
    if (!passRuns(pass, Rule::Frame)) continue;
    runPass(pass, Rule::Frame, time, state);
    target = show.passes[pass].targetPlus1 - 1;
  }
  return target;
}

}  // namespace passes
