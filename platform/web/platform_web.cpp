// platform_web.cpp: the platform layer of the web edition (WebAssembly in a
// browser page, WebGL 2).
//
// Implements the platform contract (player/platform.h) on the page's canvas
// and the extras the web entry (web_main.cpp) uses (web_layer.h). The core
// draws through a compatibility-profile OpenGL; WebGL 2 lacks three things it
// relies on, and this layer supplies them:
//   - glCreateShaderProgramv with a fragment shader alone: the texts handed
//     in are looked up by their key in the table of translations to GLSL ES
//     3.00 made at build time from the same texts, and linked with one
//     vertex shader that covers the viewport with a single triangle;
//   - glRecti(-1, -1, 1, 1), which the passes draw with: that triangle;
//   - GL_CLAMP on the per-frame targets: GL_CLAMP_TO_EDGE (the edge texels
//     are not blended with the border colour).
// The audio clock is the page's: it plays the song decoded from the FLAC file
// beside it, and reports the byte position the listener hears
// (AudioContext.getOutputTimestamp), which platform::PlaybackClock turns into
// the show's position as in the other layers: waited for while it stands
// still, never stepping back.
#define GL_GLEXT_PROTOTYPES 1
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/playback_clock.h"
#include "platform/web/source_key.h"
#include "platform/web/web_layer.h"
#include "player/gl.h"
#include "player/platform.h"
#include "synth/clock.h"
#include "synth/synth.h"

// The page's side (platform/web/page/show.js), reached through Module.
EM_JS(int, pageAudioBytes, (), { return Module.webAudioBytes(); });
EM_JS(void, pageStartAudio, (int startByte), { Module.webStartAudio(startByte); });
EM_JS(void, pageEnded, (int code), { Module.webEnded(code); });

namespace {

constexpr const char* kCanvas = "#show";

// The full-screen triangle: (-1,-1), (3,-1), (-1,3) covers the viewport.
constexpr const char* kVertexShader =
    "#version 300 es\n"
    "void main(){gl_Position=vec4(gl_VertexID==1?3.:-1.,gl_VertexID==2?3.:-1.,0.,1.);}\n";

struct Translation {
  uint64_t key;
  std::string text;
};

struct WebState {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  int width = 0;
  int height = 0;
  std::string error;                     // the first failure, for the page
  GLuint vertexShader = 0;
  GLuint vertexArray = 0;
  std::vector<Translation> translations;
  bool escape = false;                   // Escape since the last test
  bool audioOpen = false;
  int32_t startByte = 0;                 // song bytes before the position the page counts from
  platform::PlaybackClock clock;
  bool fenceEveryDraw = false;
  std::vector<GLsync> fences;            // one per draw while fenceEveryDraw
  size_t fencesPassed = 0;
};
WebState state;

void fail(const std::string& message) {
  if (state.error.empty()) state.error = message;
  std::fprintf(stderr, "demo: %s\n", message.c_str());
}

int64_t microseconds() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

GLuint compile(GLenum type, const char* text, const char* what) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    fail(std::string(what) + " does not compile: " + log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// glCreateShaderProgramv for the core: the fragment texts' translation,
// linked with the full-screen vertex shader.
GLuint GLAPIENTRY createShaderProgram(GLenum type, GLsizei count, const GLchar* const* texts) {
  if (type != GL_FRAGMENT_SHADER) {
    fail("only fragment programs are built");
    return 0;
  }
  uint64_t key = web::sourceKey("", 0);
  for (GLsizei i = 0; i < count; ++i) key = web::sourceKey(texts[i], std::strlen(texts[i]), key);
  const Translation* found = nullptr;
  for (const Translation& t : state.translations)
    if (t.key == key) found = &t;
  char name[64];
  std::snprintf(name, sizeof name, "program %016llx", static_cast<unsigned long long>(key));
  if (!found) {
    fail(std::string(name) + " has no translation");
    return 0;
  }
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, found->text.c_str(), name);
  if (!fragment) return 0;
  const GLuint program = glCreateProgram();
  glAttachShader(program, state.vertexShader);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    fail(std::string(name) + " does not link: " + log);
    return 0;
  }
  return program;
}

void GLAPIENTRY texParameter(GLenum target, GLenum name, GLint value) {
  glTexParameteri(target, name, value == GL_CLAMP ? GL_CLAMP_TO_EDGE : value);
}

struct Entry {
  const char* name;
  void* function;
};
#define WEB_GL(name) {#name, reinterpret_cast<void*>(&name)}
const Entry kEntries[] = {
    {"glCreateShaderProgramv", reinterpret_cast<void*>(&createShaderProgram)},
    WEB_GL(glActiveTexture),   WEB_GL(glBindFramebuffer),    WEB_GL(glDrawBuffers),
    WEB_GL(glFramebufferTexture2D), WEB_GL(glGenFramebuffers), WEB_GL(glGetUniformLocation),
    WEB_GL(glUniform1f),       WEB_GL(glUniform1fv),         WEB_GL(glUniform1i),
    WEB_GL(glUniform1iv),      WEB_GL(glUniform2f),          WEB_GL(glUniform2fv),
    WEB_GL(glUniform3fv),      WEB_GL(glUniform4fv),         WEB_GL(glUniformMatrix4fv),
    WEB_GL(glUseProgram),      WEB_GL(glDeleteProgram),      WEB_GL(glGetProgramiv),
    WEB_GL(glGetProgramInfoLog), WEB_GL(glCheckFramebufferStatus), WEB_GL(glReadBuffer),
};
#undef WEB_GL

}  // namespace

// The passes' one drawing call: the core only ever covers the whole viewport.
extern "C" void GLAPIENTRY glRecti(GLint x1, GLint y1, GLint x2, GLint y2) {
  if (x1 != -1 || y1 != -1 || x2 != 1 || y2 != 1) fail("glRecti draws the full viewport only");
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (state.fenceEveryDraw) state.fences.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
}

namespace platform {

void openDisplay() {
  int width = 0, height = 0;
  emscripten_get_canvas_element_size(kCanvas, &width, &height);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.premultipliedAlpha = false;
  attributes.preserveDrawingBuffer = false;
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  state.context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (state.context <= 0) return fail("WebGL 2 is not available");
  emscripten_webgl_make_context_current(state.context);
  // Float render targets, sampled with linear filtering.
  for (const char* extension : {"EXT_color_buffer_float", "OES_texture_float_linear"})
    if (!emscripten_webgl_enable_extension(state.context, extension))
      return fail(std::string("the WebGL extension ") + extension + " is not available");
  state.width = width;
  state.height = height;
  state.vertexShader = compile(GL_VERTEX_SHADER, kVertexShader, "the vertex shader");
  glGenVertexArrays(1, &state.vertexArray);
  glBindVertexArray(state.vertexArray);
  gl::core11.texParameteri = &texParameter;
}

int screenWidth() { return state.width; }
int screenHeight() { return state.height; }

uint32_t tickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }

// The browser delivers the page's events between animation frames.
void pumpMessages() {}

// The browser shows the drawing buffer when the animation frame's callback returns.
void swapBuffers() {}

bool escapePressed() {
  const bool pressed = state.escape;
  state.escape = false;
  return pressed;
}

void* glProcAddress(const char* name) {
  for (const Entry& e : kEntries)
    if (std::strcmp(e.name, name) == 0) return e.function;
  fail(std::string("no GL entry point ") + name);
  return nullptr;
}

// The page plays the song it decoded from song.flac: the same samples, checked
// when the file is made; `samples` is not read.
void startAudio(const int16_t*, uint32_t byteCount) {
  pageStartAudio(state.startByte);
  const int32_t heard = pageAudioBytes();
  state.audioOpen = heard >= 0;
  state.clock.start(microseconds(), 1000000, static_cast<int32_t>(byteCount) - state.startByte, state.audioOpen);
}

int32_t audioPositionBytes() {
  const int32_t heard = state.audioOpen ? pageAudioBytes() : 0;
  return state.startByte + state.clock.position(heard < 0 ? 0 : heard, microseconds());
}

[[noreturn]] void exitProcess(int code) {
  pageEnded(code);
  emscripten_force_exit(code);
  std::abort();
}

}  // namespace platform

// WebAssembly has one floating-point mode, round to nearest even without traps
// or flushing to zero, which is the state this sets elsewhere; the synthesizer's
// other parts are not built for the page.
namespace synth {
void setFpuDefaultState() {}
}  // namespace synth

namespace web_layer {

const char* error() { return state.error.empty() ? nullptr : state.error.c_str(); }

void addTranslation(uint64_t key, const char* text) { state.translations.push_back({key, text}); }

void setStartByte(int32_t byte) { state.startByte = byte; }

void pressEscape() { state.escape = true; }

void fenceDraws(bool on) { state.fenceEveryDraw = on; }

float drawsDone() {
  while (state.fencesPassed < state.fences.size()) {
    GLsync fence = state.fences[state.fencesPassed];
    if (glClientWaitSync(fence, 0, 0) == GL_TIMEOUT_EXPIRED) break;
    glDeleteSync(fence);
    ++state.fencesPassed;
  }
  return state.fences.empty() ? 1.0f : float(state.fencesPassed) / float(state.fences.size());
}

}  // namespace web_layer
