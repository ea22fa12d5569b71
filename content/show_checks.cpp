// show_checks.cpp: the show record held against the shaders' own texts when
// the content compiles. No code or data of this file reaches a program.
//
// The grade's fade to black: the expression shaders/image/grade.glsl mixes
// black in by (the third argument of its "mix(k,vec3(0),...)"), read from the
// compacted text and evaluated here with the fade uniform at x and the common
// header's square aR, equals showrecord::fadeToBlackShare(x) at every eighth
// from 0 to 1.
#include "content/show_record.h"
#include "generated/shader_source.h"

namespace {

constexpr bool startsWith(const char* s, const char* prefix) {
  for (int i = 0; prefix[i] != 0; ++i)
    if (s[i] != prefix[i]) return false;
  return true;
}

// The first place `needle` occurs in `text`, or nullptr.
// Where `needle` first stands in `text`, or -1 (an offset: a null test on a
// pointer into the texts is not a constant expression in the sanitizers' builds).
constexpr int findText(const char* text, const char* needle) {
  for (int i = 0; text[i] != 0; ++i)
    if (startsWith(text + i, needle)) return i;
  return -1;
}

// A GLSL float expression of numbers, + - * /, parentheses, the one uniform
// `variable` and the square aR(...), evaluated in double precision; `ok`
// falls to false on anything else.
struct Expression {
  const char* at;
  const char* variable;
  double x;
  bool ok = true;

  constexpr double fail() {
    ok = false;
    return 0;
  }
  constexpr double sum() {
    double v = product();
    while (*at == '+' || *at == '-') v = *at++ == '+' ? v + product() : v - product();
    return v;
  }
  constexpr double product() {
    double v = unary();
    while (*at == '*' || *at == '/') v = *at++ == '*' ? v * unary() : v / unary();
    return v;
  }
  constexpr double unary() {
    if (*at == '-') return ++at, -unary();
    return primary();
  }
  constexpr double primary() {
    if (*at == '(') {
      ++at;
      const double v = sum();
      return *at++ == ')' ? v : fail();
    }
    if ((*at >= '0' && *at <= '9') || *at == '.') return number();
    if (startsWith(at, "aR(")) {
      at += 3;
      const double v = sum();
      return *at++ == ')' ? v * v : fail();
    }
    if (startsWith(at, variable)) {
      for (const char* c = variable; *c != 0; ++c) ++at;
      return x;
    }
    return fail();
  }
  constexpr double number() {
    double v = 0, scale = 1;
    bool fraction = false, digits = false;
    for (;; ++at) {
      if (*at == '.' && !fraction) {
        fraction = true;
      } else if (*at >= '0' && *at <= '9') {
        digits = true;
        if (fraction) scale /= 10;
        v = fraction ? v + (*at - '0') * scale : v * 10 + (*at - '0');
      } else {
        break;
      }
    }
    return digits ? v : fail();
  }
};

// The grade's share of black at x, from its text; -1 when the text does not read.
constexpr double gradeFadeShare(double x) {
  const int mix = findText(shader_source::image_grade, "mix(k,vec3(0),");
  if (mix < 0) return -1;
  Expression e{shader_source::image_grade + mix + 14, showrecord::kFadeToBlackUniform, x};
  const double v = e.sum();
  return e.ok && *e.at == ')' ? v : -1;
}

constexpr bool fadeAsTheGradeWritesIt() {
  for (int i = 0; i <= 8; ++i) {
    const double x = i / 8.0;
    if (gradeFadeShare(x) != double(showrecord::fadeToBlackShare(float(x)))) return false;
  }
  return true;
}

static_assert(findText(shader_source::common_header, "aR(T x){return x*x;}") >= 0,
              "the common header's aR squares its argument");
static_assert(fadeAsTheGradeWritesIt(),
              "showrecord::fadeToBlackShare is the curve shaders/image/grade.glsl fades to black by");

}  // namespace
