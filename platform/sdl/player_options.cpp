/*
 * Turns the Linux player's command line into an Options value, or into a one-line error message
 * and false. Arguments are matched exactly. An option that takes a value consumes the next
 * argument, and that value is checked before it is stored. --help stops parsing at once and
 * succeeds. After the loop, the path options are refused unless --dev was also given.
 */
#include "platform/sdl/player_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/option_text.h"

namespace linux_player {
namespace {

// The whole text as a finite float; false on anything else.
bool wholeFloat(const char* text, float& value) {
  char* end = nullptr;
  const float v = std::strtof(text, &end);
  // end == text catches empty or non-numeric text, *end != '\0' catches trailing text such as
  // "0.5x", and isfinite refuses "inf" and "nan"; value is left untouched on false.
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string quoted(const char* text) { return optiontext::quoted(text); }

}  // namespace

const char* usage() {
  return "usage: demo [--windowed] [--size WxH] [--mute] [--start BEAT] [--stats] [--trace] [--scale F]\n"
         "            [--dev [--shaders DIR] [--content DIR] [--frame-file FILE]]\n";
}

bool parseOptions(int argc, const char* const* argv, float endBeat, Options& o, std::string& error) {
  // Reset first, so every field the command line does not name keeps its default.
  o = Options{};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const auto is = [&](const char* name) { return std::strcmp(arg, name) == 0; };
    // The value of an option that takes one; null (with the error) when none follows.
    const auto value = [&]() -> const char* {
      // The pre-increment steps past the value, so the loop does not read it as an option.
      if (i + 1 < argc) return argv[++i];
      error = std::string(arg) + " needs a value";
      return nullptr;
    };
    if (is("--windowed")) {
      o.windowed = true;
    } else if (is("--mute")) {
      o.mute = true;
    } else if (is("--stats")) {
      o.stats = true;
    } else if (is("--trace")) {
      o.trace = true;
    } else if (is("--dev")) {
      o.dev = true;
    } else if (is("--help") || is("-h")) {
      o.help = true;
      // Returns before the arguments after it or the --dev rule below are checked, so "--help
      // --bogus" succeeds.
      return true;
    } else if (is("--shaders") || is("--content") || is("--frame-file")) {
      const char* text = value();
      if (!text) return false;
      // The comma expression sets error and returns false.
      if (*text == '\0') return error = std::string(arg) + " wants a path, got \"\"", false;
      (is("--shaders") ? o.shaderDir : is("--content") ? o.contentDir : o.frameFile) = text;
    } else if (is("--scale")) {
      const char* text = value();
      if (!text) return false;
      // With endBeat and scale alike the bounds are explicit: "--scale 0" fails, "--scale 1"
      // passes.
      if (!wholeFloat(text, o.scale) || !(o.scale > 0.0f && o.scale <= 1.0f))
        return error = "--scale wants a number above 0 and at most 1, got " + quoted(text), false;
    } else if (is("--start")) {
      const char* text = value();
      if (!text) return false;
      // With an end beat of 256, "--start 255.9" passes and "--start 256" fails.
      if (!wholeFloat(text, o.startBeat) || !(o.startBeat >= 0.0f && o.startBeat < endBeat)) {
        char end[32];
        std::snprintf(end, sizeof end, "%g", double(endBeat));
        return error = std::string("--start wants a beat from 0 to below ") + end + ", got " + quoted(text), false;
      }
    } else if (is("--size")) {
      const char* text = value();
      if (!text) return false;
      if (!optiontext::parseSize(text, o.width, o.height))
        return error = "--size wants WxH with numbers from 1 to " + std::to_string(optiontext::kLargestSize) + ", got " +
                       quoted(text),
               false;
    } else {
      return error = "unknown option " + quoted(arg), false;
    }
  }
  // Checked after the loop, so order does not matter: "--shaders d --dev" passes.
  if ((o.shaderDir || o.contentDir || o.frameFile) && !o.dev)
    return error = "--shaders, --content and --frame-file need --dev", false;
  return true;
}

}  // namespace linux_player
