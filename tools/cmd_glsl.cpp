// demotool glsl: evaluates a GLSL expression in a fragment shader that includes
// the common header and prints its components with %.9g, space-separated.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/option_text.h"
#include "tools/demotool.h"
#include "tools/glsl_eval.h"
#include "tools/support/gl_read.h"

namespace {

int run(int argc, char** argv) {
  demotool::Options options(argc, argv);
  if (!options.ok()) return demotool::fail(options.error());
  if (options.positional().size() != 1) return demotool::fail("glsl needs exactly one expression");
  // onlyKnown also rejects positional arguments: check the options without the expression.
  std::vector<char*> rest;
  bool skipped = false;
  for (int k = 0; k < argc; ++k) {
    if (!skipped && k > 0 && argv[k] == options.positional()[0] && std::string(argv[k - 1]) != "--type") {
      skipped = true;
      continue;
    }
    rest.push_back(argv[k]);
  }
  demotool::Options optionsOnly(int(rest.size()), rest.data());
  if (!optionsOnly.onlyKnown({"type"})) return demotool::fail(optionsOnly.error());
  glsleval::Type type = glsleval::Type::Auto;
  if (options.has("type") && !glsleval::parseType(options.get("type"), &type))
    return demotool::fail("unknown --type " + optiontext::quoted(options.get("type"), '\'') +
                          " (float, vec2, vec3 or vec4)");

  demotool::openGl(64, 64);
  glsleval::Value value;
  std::string error;
  if (!glsleval::evaluate(options.positional()[0], type, glsleval::Setup{}, &value, &error)) {
    // The contract wants one line: the compiler's first message says what is wrong.
    if (const size_t newline = error.find('\n'); newline != std::string::npos) error.resize(newline);
    return demotool::fail("expression does not compile: " + error);
  }
  for (int c = 0; c < value.count; ++c) std::printf(c ? " %.9g" : "%.9g", double(value.v[size_t(c)]));
  std::printf("\n");
  return 0;
}

const demotool::Command reg{"glsl", "glsl 'EXPR' [--type float|vec2|vec3|vec4]", &run};

}  // namespace
