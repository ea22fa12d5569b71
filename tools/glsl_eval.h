// glsl_eval.h: evaluates GLSL expressions in real fragment shaders.
//
// The harness behind `demotool glsl` and the GLSL tests. Each evaluation builds
// one fragment-only program, exactly as the player builds its programs: the
// common header, then any extra fragments (a far distance, the lighting library,
// a test scene...), then a generated main. It draws each case as its own
// one-pixel-wide rectangle (column k of an RGBA32F target, a uniform selects the
// case) and reads the floats back.
//
// Terms:
//   case       a GLSL expression, optionally preceded by statements: everything
//              up to the last ';' or '}' outside parentheses runs first, in the
//              case's own scope, e.g. "vec2 p=vec2(1,0);pR(p,PI/2);p". The expression appears twice in
//              the generated main (value and component count): keep it free of
//              side effects; the statements run once.
//   type       the GLSL type of a result. Auto keeps the expression's own type
//              (float, vec2..4, int, ivec2..4, bool); a named type converts the
//              expression with that type's constructor.
//
// Limits: needs a current OpenGL context (tests: testgl::ensureContext; the tool:
// demotool::openGl). Results are read as 32-bit floats, so ints beyond 2^24 lose
// digits. The uniforms of the header are all 0 unless a Setup gives them.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace glsleval {

enum class Type { Auto, Float, Vec2, Vec3, Vec4 };

// "float", "vec2", "vec3", "vec4" (or "auto"); false for anything else.
bool parseType(const std::string& name, Type* type);

// A uniform set by name before drawing: 1 to 4 floats (glUniform{1..4}f) or 16
// floats (a mat4, column by column); an int uniform takes `ints` instead.
struct Uniform {
  std::string name;
  std::vector<float> values;
  std::vector<int> ints;
};

// What stands around the generated main.
struct Setup {
  std::vector<std::string> fragments;  // joined after the common header, in order; for
                                       // evaluate, a `void main(` in them is renamed
  std::vector<Uniform> uniforms;       // set after Y, which is the target size
  std::vector<unsigned> textures;      // GL texture names bound to V[0], V[1], ...
};

// One result: `count` components (1 to 4) in v, the rest 0.
struct Value {
  int count = 0;
  std::array<float, 4> v{};
};

// Evaluates every case in one program (case k is pixel k of a row).
// Returns false with the compiler's log in `error` if the program does not build.
bool evaluate(const std::vector<std::string>& cases, Type type, const Setup& setup, std::vector<Value>* out,
              std::string* error);

// Convenience for one case.
bool evaluate(const std::string& expression, Type type, const Setup& setup, Value* out, std::string* error);

// Builds a program from the exact concatenation of `fragments` (the first must
// hold the version line), draws it once over a width x height RGBA32F target with
// `Y` = (width, height) and the setup's uniforms and textures, and reads back
// output location 0 as rows of RGBA floats, bottom row first.
bool renderProgram(const std::vector<std::string>& fragments, int width, int height, const Setup& setup,
                   std::vector<float>* rgba, std::string* error);

// Splits a case into its statements (up to and including the last ';' or '}'
// outside parentheses) and its expression; without either, no statements.
void splitCase(const std::string& text, std::string* statements, std::string* expression);

}  // namespace glsleval
