/*
 * Evaluates GLSL test cases by building them into one fragment-only program and rendering them
 * into a float target. evaluate puts the common header first, renames any main in the setup's
 * fragments, and appends a main made by generatedMain. runProgram then draws one one-pixel column
 * per case, with qqK picking that case's branch, and reads both rows back. Row 0 holds each
 * widened value and row 1 its component count, which evaluate turns into Values. renderProgram
 * uses the same runProgram with one full-width draw and no selector.
 */
#include "tools/glsl_eval.h"

#include "player/gl.h"

// The stored common header text, which evaluate places ahead of every other fragment.
extern const char shader_common_header[];

namespace glsleval {
namespace {

// Generated code uses the prefix "qq" so that it cannot meet a name of the
// header, of a scene or of a test fragment.
// qqV widens a result to four floats, qqN gives its component count.
const char kWideners[] =
    "vec4 qqV(float x){return vec4(x,0,0,0);}vec4 qqV(vec2 x){return vec4(x,0,0);}"
    "vec4 qqV(vec3 x){return vec4(x,0);}vec4 qqV(vec4 x){return x;}"
    "vec4 qqV(int x){return vec4(x,0,0,0);}vec4 qqV(ivec2 x){return vec4(x,0,0);}"
    "vec4 qqV(ivec3 x){return vec4(x,0);}vec4 qqV(ivec4 x){return vec4(x);}"
    "vec4 qqV(bool x){return vec4(x,0,0,0);}"
    "float qqN(float x){return 1.;}float qqN(vec2 x){return 2.;}float qqN(vec3 x){return 3.;}"
    "float qqN(vec4 x){return 4.;}float qqN(int x){return 1.;}float qqN(ivec2 x){return 2.;}"
    "float qqN(ivec3 x){return 3.;}float qqN(ivec4 x){return 4.;}float qqN(bool x){return 1.;}\n";

// Gives the constructor that converts a case's expression to the requested type. Auto yields an
// empty string, but generatedMain calls this only for the named types.
const char* constructorName(Type type) {
  switch (type) {
    case Type::Float: return "float";
    case Type::Vec2: return "vec2";
    case Type::Vec3: return "vec3";
    case Type::Vec4: return "vec4";
    case Type::Auto: break;
  }
  return "";
}

// Row 0 of column k holds case k's value, row 1 its component count. Each case
// is its own draw, selected by the uniform qqK: every pixel of a draw takes the
// same branch. (With the case chosen per pixel, llvmpipe has been seen to drop
// the results of loops with `continue` in the neighbours of a divergent branch.)
std::string generatedMain(const std::vector<std::string>& cases, Type type) {
  // The widening overloads come first so that every case branch below can call qqV and qqN.
  std::string main = kWideners;
  // The target is two pixels high, so pixel centres sit at y 0.5 and 1.5. qqC is therefore true
  // only on row 1, which stores the component count, while row 0 stores the value.
  main += "uniform int qqK;void main(){bool qqC=gl_FragCoord.y>1.;vec4 qqR=vec4(0);\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    std::string statements, expression;
    splitCase(cases[k], &statements, &expression);
    // Example: the case "float a=2.;a*a" with Type::Vec2 splits into "float a=2.;" and "a*a", then
    // becomes "vec2(a*a)", which gives (4, 4) and a count of 2.
    if (type != Type::Auto) expression = std::string(constructorName(type)) + "(" + expression + ")";
    // The cases form one if/else-if chain on qqK, and the braces keep each case's declarations
    // local to it. The newline after the statements stops a trailing // comment in them from
    // swallowing the assignment.
    main += (k ? "else if(qqK==" : "if(qqK==") + std::to_string(k) + "){" + statements + "\nqqR=qqC?vec4(qqN(" +
            expression + ")):qqV(" + expression + ");}\n";
  }
  main += "Z[0]=qqR;}\n";
  return main;
}

// Reads the info log of a program that failed to build.
std::string programLog(GLuint program) {
  GLint length = 0;
  GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(program, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating null. That null and any trailing newlines are
  // trimmed below, and an empty log becomes a fixed message so the error is never blank.
  std::string log(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) GL_PROC(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)(program, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log.empty() ? "program failed to build (no log)" : log;
}

// Looks the name up on every call. A name the program lacks or optimised away gets location -1,
// and GL ignores uniform calls at -1. Non-empty ints win over values, and a value count other than
// 1 to 4 or 16 sets nothing.
void setUniform(GLuint program, const Uniform& u) {
  const GLint at = GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, u.name.c_str());
  const std::vector<float>& f = u.values;
  if (!u.ints.empty()) {
    GL_PROC(PFNGLUNIFORM1IVPROC, glUniform1iv)(at, GLsizei(u.ints.size()), u.ints.data());
    return;
  }
  switch (f.size()) {
    case 1: GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(at, f[0]); break;
    case 2: GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(at, f[0], f[1]); break;
    case 3: GL_PROC(PFNGLUNIFORM3FPROC, glUniform3f)(at, f[0], f[1], f[2]); break;
    case 4: GL_PROC(PFNGLUNIFORM4FPROC, glUniform4f)(at, f[0], f[1], f[2], f[3]); break;
    case 16: GL_PROC(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)(at, 1, GL_FALSE, f.data()); break;
    default: break;
  }
}

// One glRecti over the viewport (x, 0, w, height); `selector` >= 0 is uploaded as qqK.
struct Draw {
  int x, width, selector;
};

bool runProgram(const std::vector<std::string>& fragments, int width, int height, const Setup& setup,
                const std::vector<Draw>& draws, std::vector<float>* rgba, std::string* error) {
  // The driver's own 1.1 entry points, whatever a test has installed in gl::core11.
  const gl::Core11 gl11 = gl::driverCore11();
  std::vector<const char*> texts;
  for (const auto& f : fragments) texts.push_back(f.c_str());
  // glCreateShaderProgramv compiles and links in one call. Compile errors therefore show up as a
  // failed link status, with the compiler's messages in the program log.
  const GLuint program = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(
      GL_FRAGMENT_SHADER, GLsizei(texts.size()), texts.data());
  GLint linked = GL_FALSE;
  if (program) GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    *error = program ? programLog(program) : "glCreateShaderProgramv returned 0";
    if (program) GL_PROC(PFNGLDELETEPROGRAMPROC, glDeleteProgram)(program);
    return false;
  }

  // Saved so that the caller's framebuffer is bound again after the readback.
  GLint previousFramebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  GLuint texture = 0, framebuffer = 0;
  gl11.genTextures(1, &texture);
  gl11.bindTexture(GL_TEXTURE_2D, texture);
  // Allocated without data. Every pixel that is read back must be covered by a draw, which both
  // callers' draws do.
  gl11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  gl11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &framebuffer);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
  GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                 GL_TEXTURE_2D, texture, 0);
  const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
  GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(1, &drawBuffer);

  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
  // Set before the setup's uniforms, so a setup Uniform named Y overrides the target size.
  setUniform(program, Uniform{"Y", {float(width), float(height)}, {}});
  for (size_t k = 0; k < setup.textures.size(); ++k) {
    // Texture k goes on unit k, and sampler V[k] is pointed at unit k.
    GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GLenum(GL_TEXTURE0 + k));
    gl11.bindTexture(GL_TEXTURE_2D, setup.textures[k]);
    setUniform(program, Uniform{"V[" + std::to_string(k) + "]", {}, {int(k)}});
  }
  // Returns to unit 0 so that later texture calls do not land on the last sampler's unit.
  GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE0);
  for (const auto& u : setup.uniforms) setUniform(program, u);
  // recti(-1,-1,1,1) covers all of clip space, and the viewport narrows it to columns [x, x +
  // width). In evaluate, draw k is column k alone with qqK = k, so every pixel of the draw takes
  // the same branch.
  for (const Draw& d : draws) {
    gl11.viewport(d.x, 0, d.width, height);
    if (d.selector >= 0) setUniform(program, Uniform{"qqK", {}, {d.selector}});
    gl11.recti(-1, -1, 1, 1);
  }

  // Rows are packed bottom row first, 4 floats per pixel. Pixel (k, row r) therefore starts at
  // index (r * width + k) * 4.
  rgba->assign(size_t(width) * size_t(height) * 4, 0.f);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  gl11.readPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba->data());

  // Unbinds the program and puts back the saved framebuffer before deleting this call's objects.
  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(0);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
  GL_PROC(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)(1, &framebuffer);
  glDeleteTextures(1, &texture);
  GL_PROC(PFNGLDELETEPROGRAMPROC, glDeleteProgram)(program);
  return true;
}

}  // namespace

bool renderProgram(const std::vector<std::string>& fragments, int width, int height, const Setup& setup,
                   std::vector<float>* rgba, std::string* error) {
  // A selector of -1 leaves qqK unset, since a rendered program has no generated main.
  return runProgram(fragments, width, height, setup, {Draw{0, width, -1}}, rgba, error);
}

// The match is exact and case-sensitive. On failure `type` is left untouched.
bool parseType(const std::string& name, Type* type) {
  static const std::pair<const char*, Type> kNames[] = {
      {"auto", Type::Auto}, {"float", Type::Float}, {"vec2", Type::Vec2}, {"vec3", Type::Vec3}, {"vec4", Type::Vec4}};
  for (const auto& [n, t] : kNames)
    if (name == n) {
      *type = t;
      return true;
    }
  return false;
}

void splitCase(const std::string& text, std::string* statements, std::string* expression) {
  // The statements end at the last ';' or '}' outside parentheses (so a for
  // header's ';' does not count).
  size_t last = std::string::npos;
  int depth = 0;
  // Braces do not change the depth, so a ';' inside a block counts, but the block's closing '}'
  // comes later and wins. Example: for "for(int i=0;i<3;i++){s+=i;}s" the ';'s of the header sit
  // at depth 1, the last '}' ends the statements, and the expression is "s".
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && (c == ';' || c == '}')) last = k;
  }
  if (last == std::string::npos) {
    statements->clear();
    *expression = text;
  } else {
    *statements = text.substr(0, last + 1);
    *expression = text.substr(last + 1);
  }
}

bool evaluate(const std::vector<std::string>& cases, Type type, const Setup& setup, std::vector<Value>* out,
              std::string* error) {
  // Cleared first, so a build failure leaves `out` empty.
  out->clear();
  // With no cases nothing is built, and the call succeeds with no results.
  if (cases.empty()) return true;
  std::vector<std::string> fragments{shader_common_header};
  // Taken by value so that the rename changes a copy, not setup.fragments. The search restarts at
  // the replaced spot, which now reads "void qqOwnMain(" and cannot match again.
  for (std::string f : setup.fragments) {
    // A fragment's own main (the ray-march main, say) gives way to the generated one.
    for (size_t at = f.find("void main("); at != std::string::npos; at = f.find("void main(", at))
      f.replace(at, 10, "void qqOwnMain(");
    fragments.push_back(f);
  }
  fragments.push_back(generatedMain(cases, type));
  std::vector<float> rgba;
  // One column per case and two rows (value and count).
  const int width = int(cases.size());
  std::vector<Draw> draws;
  for (int k = 0; k < width; ++k) draws.push_back(Draw{k, 1, k});
  if (!runProgram(fragments, width, 2, setup, draws, &rgba, error)) return false;
  for (int k = 0; k < width; ++k) {
    Value value;
    // Row 0, pixel k: the value widened to four floats, with the unused components 0.
    for (int c = 0; c < 4; ++c) value.v[size_t(c)] = rgba[size_t(k) * 4 + size_t(c)];
    // Row 1 starts after width pixels. The count was written as a float 1 to 4, so the int
    // conversion is exact.
    value.count = int(rgba[(size_t(width) + size_t(k)) * 4]);
    out->push_back(value);
  }
  return true;
}

// `out` is written only on success, and values[0] exists because exactly one case was passed.
bool evaluate(const std::string& expression, Type type, const Setup& setup, Value* out, std::string* error) {
  std::vector<Value> values;
  if (!evaluate(std::vector<std::string>{expression}, type, setup, &values, error)) return false;
  *out = values[0];
  return true;
}

}  // namespace glsleval
