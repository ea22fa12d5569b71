// The command lines: the size reader the Linux player and the developer tool
// share, and the Linux player's options with every bound, a missing value
// and junk (the developer tool's are run end to end in tools_bad_input.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/option_text.h"
#include "platform/sdl/player_options.h"
#include "tools/demotool.h"

namespace {

// Each case pairs a text with whether parseSize accepts it. Accepted sides run from 1 to 16384,
// and a leading zero is read as decimal ("0640" gives 640). A sign, a space at either end, a
// capital X, a missing side, trailing text and a number too long for an int are all refused.
TEST(OptionText, SizeTakesOnlyWxHWithinBounds) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  };
  const Case cases[] = {
      {"640x360", true, 640, 360}, {"1x1", true, 1, 1}, {"16384x16384", true, 16384, 16384},
      {"0640x360", true, 640, 360}, {"16385x1", false, 0, 0}, {"1x16385", false, 0, 0},
      {"99999999999999999999x1", false, 0, 0}, {"0x5", false, 0, 0}, {"5x0", false, 0, 0}, {"x5", false, 0, 0},
      {"5x", false, 0, 0}, {"5x5x", false, 0, 0}, {" 5x5", false, 0, 0}, {"5x5 ", false, 0, 0},
      {"5X5", false, 0, 0}, {"-5x5", false, 0, 0}, {"+5x5", false, 0, 0}, {"", false, 0, 0}, {"5", false, 0, 0},
      {"5by5", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Both outputs start at -1, not the table's 0, so that every refused case also proves that
    // parseSize leaves width and height untouched.
    int width = -1, height = -1;
    EXPECT_EQ(optiontext::parseSize(c.text, width, height), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(width, c.ok ? c.width : -1) << "'" << c.text << "'";
    EXPECT_EQ(height, c.ok ? c.height : -1) << "'" << c.text << "'";
  }
  // A string with a NUL byte inside is not read up to the NUL.
  int width = -1, height = -1;
  // The view is five bytes: "5x5", a NUL, then "1". A reader that stopped at the NUL would see a
  // valid "5x5", so this refusal shows that the whole length of the view is read.
  EXPECT_FALSE(optiontext::parseSize(std::string_view("5x5\0" "1", 5), width, height));
}

TEST(OptionText, QuotedWordStaysOneLine) {
  // A plain word only gains the surrounding quote characters, which are double quotes by default.
  EXPECT_EQ(optiontext::quoted("abc"), "\"abc\"");
  // A line break, the quote character and a backslash each become a \x escape with two lowercase
  // hex digits: \x0a, \x22 and \x5c.
  EXPECT_EQ(optiontext::quoted("a\nb\"c\\"), "\"a\\x0ab\\x22c\\x5c\"");
  // With a single quote chosen as the quote character, that character is the one escaped (\x27).
  EXPECT_EQ(optiontext::quoted("it's", '\''), "'it\\x27s'");
  // The string is built with an explicit length so that its NUL survives. A byte above 0x7f is
  // escaped like a control byte.
  EXPECT_EQ(optiontext::quoted(std::string("\0\xff", 2)), "\"\\x00\\xff\"");
}

// The developer tool's refusals quote the words typed, so that a line break
// or another control byte in one cannot split the message (found by fuzzing).
TEST(DemotoolOptions, RefusalsStayOneLine) {
  struct Case {
    std::vector<std::string> words;
    const char* error;
  };
  const Case cases[] = {
      {{"--from", "1\n2"}, "--from expects a number, got '1\\x0a2'"},
      {{"--size", "5x5\r"}, "--size expects WxH (for example 640x360), got '5x5\\x0d'"},
      {{"--bo\ngus", "1"}, "unknown option '--bo\\x0agus'"},
      {{"\rextra"}, "unexpected argument '\\x0dextra'"},
      {{"--\n"}, "option '--\\x0a' needs a value"},
  };
  // Each case plants one control byte in a different kind of word: a number, a size, an option
  // name, a stray argument, and an option with no value.
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    // A program name is put in front so that the words sit where a real argv puts them, after
    // argv[0].
    words.insert(words.begin(), "command");
    std::vector<char*> argv;
    // argv points into the buffers of `words`, so `words` must outlive `o`. A non-const
    // std::string::data() gives the char* that argv needs.
    for (std::string& w : words) argv.push_back(w.data());
    demotool::Options o(int(argv.size()), argv.data());
    // Declares the options a tool would read (a number, a size), then asks onlyKnown to refuse any
    // other name. error() holds the one message that is expected.
    o.number("from", 0);
    int width = 0, height = 0;
    o.size("size", width, height);
    o.onlyKnown({"from", "size"});
    EXPECT_EQ(o.error(), c.error);
  }
}

// The Linux player's options, read as main() reads them.
struct Parsed {
  // True when parseOptions accepted the words.
  bool ok;
  linux_player::Options options;
  // The refusal message, which is empty when the words are accepted.
  std::string error;
};
// Puts "demo" in front as argv[0] and passes 560 as the end beat. --start is bounded by that beat:
// 559.99 is taken and 560 is refused.
Parsed parse(std::vector<const char*> words) {
  words.insert(words.begin(), "demo");
  Parsed p;
  // parseOptions fills `options` and `error` through its last two arguments and returns whether
  // the words were accepted.
  p.ok = linux_player::parseOptions(int(words.size()), words.data(), 560.0f, p.options, p.error);
  return p;
}

// Every option is given at once with a value inside its bounds, and each must land in its own
// field.
TEST(PlayerOptions, EveryOptionWithinItsBoundsIsTaken) {
  const Parsed p = parse({"--windowed", "--size", "640x360", "--mute", "--start", "559.5", "--stats", "--trace",
                          "--scale", "0.25", "--dev", "--shaders", "/s", "--content", "/c", "--frame-file", "/f.ppm"});
  ASSERT_TRUE(p.ok) << p.error;
  const linux_player::Options& o = p.options;
  EXPECT_TRUE(o.windowed && o.mute && o.stats && o.trace && o.dev);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 360);
  // Exact float comparisons hold here because 559.5 and 0.25 are exactly representable.
  EXPECT_EQ(o.startBeat, 559.5f);
  EXPECT_EQ(o.scale, 0.25f);
  EXPECT_STREQ(o.shaderDir, "/s");
  EXPECT_STREQ(o.contentDir, "/c");
  EXPECT_STREQ(o.frameFile, "/f.ppm");

  // With no words the defaults apply: 1280x720, scale 1, beat 0, fullscreen and no developer mode.
  const Parsed none = parse({});
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.options.width, 1280);
  EXPECT_EQ(none.options.height, 720);
  EXPECT_EQ(none.options.scale, 1.0f);
  EXPECT_EQ(none.options.startBeat, 0.0f);
  EXPECT_FALSE(none.options.windowed || none.options.dev || none.options.help);
  // --junk would be refused on its own. Here it is not refused, because reading stops at --help.
  EXPECT_TRUE(parse({"--size", "5x5", "--help", "--junk"}).options.help) << "--help ends the reading";
  EXPECT_TRUE(parse({"-h"}).options.help);
}

// Each case is an argv tail, whether it is accepted, and a piece that a refusal's message must
// contain.
TEST(PlayerOptions, BoundsMissingValuesAndJunkAreRefusedInOneLine) {
  struct Case {
    std::vector<const char*> words;
    bool ok;
    const char* error;  // a part of the message when refused
  };
  const Case cases[] = {
      // --scale: 0 < F <= 1.
      {{"--scale", "1"}, true, ""},
      {{"--scale", "1e-30"}, true, ""},
      {{"--scale", "0"}, false, "--scale wants a number above 0 and at most 1, got \"0\""},
      {{"--scale", "-0"}, false, "--scale wants"},
      {{"--scale", "1e-50"}, false, "--scale wants"},  // rounds to 0 as a float
      {{"--scale", "-0.5"}, false, "--scale wants"},
      {{"--scale", "1.0001"}, false, "--scale wants"},
      {{"--scale", "nan"}, false, "--scale wants"},
      {{"--scale", "inf"}, false, "--scale wants"},
      {{"--scale", "0.5x"}, false, "--scale wants"},
      {{"--scale", ""}, false, "--scale wants"},
      {{"--scale"}, false, "--scale needs a value"},
      // --start: 0 <= BEAT < the end beat.
      {{"--start", "0"}, true, ""},
      {{"--start", "559.99"}, true, ""},
      {{"--start", "560"}, false, "--start wants a beat from 0 to below 560, got \"560\""},
      {{"--start", "-0.01"}, false, "--start wants"},
      {{"--start", "1e9"}, false, "--start wants"},
      {{"--start", "nan"}, false, "--start wants"},
      {{"--start", "12 "}, false, "--start wants"},
      {{"--start"}, false, "--start needs a value"},
      // --size: the shared reader's bounds.
      {{"--size", "16384x1"}, true, ""},
      {{"--size", "16385x1"}, false, "--size wants WxH with numbers from 1 to 16384, got \"16385x1\""},
      {{"--size", "0x1"}, false, "--size wants"},
      {{"--size", "960by540"}, false, "--size wants"},
      {{"--size"}, false, "--size needs a value"},
      // The developer mode's folders.
      {{"--dev", "--shaders"}, false, "--shaders needs a value"},
      {{"--dev", "--content", ""}, false, "--content wants a path"},
      {{"--frame-file", "/f.ppm"}, false, "need --dev"},
      {{"--content", "/c"}, false, "need --dev"},
      // Junk; a line break in it is quoted, not printed.
      {{"--bogus"}, false, "unknown option \"--bogus\""},
      {{"windowed"}, false, "unknown option \"windowed\""},
      {{"--windowed=1"}, false, "unknown option"},
      {{"--scale", "0.5\nX"}, false, "got \"0.5\\x0aX\""},
      {{"--\x01"}, false, "unknown option \"--\\x01\""},
  };
  for (const Case& c : cases) {
    std::string words;
    // Each word is bracketed in the trace, so an empty word or one holding a line break shows up.
    for (const char* w : c.words) words += std::string(" [") + w + "]";
    SCOPED_TRACE(words);
    const Parsed p = parse(c.words);
    EXPECT_EQ(p.ok, c.ok) << p.error;
    // An accepted case has no message to check.
    if (c.ok) continue;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
    // Even when a word holds a line break, the message must not contain a raw '\n'.
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << "one line";
  }
}

}  // namespace
