// The C++ compaction that the player's shader rebuild uses must give, for
// every shader file, exactly the text the build embedded with its own script.
#include "player/shader_compact.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content/strings.h"

namespace {

std::string shadersDir() {
  std::string here = __FILE__;  // .../tests/host/shader_compact_test.cpp
  for (int up = 0; up < 3; ++up) here = here.substr(0, here.rfind('/'));
  return here + "/shaders/";
}

bool readShader(const std::string& path, std::string& text) {
  std::ifstream in(shadersDir() + path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

TEST(ShaderCompact, EveryFileCompactsToTheEmbeddedText) {
  for (const auto& file : shader_compact::embeddedFiles) {
    std::string text, source, failed;
    ASSERT_TRUE(readShader(file.path, text)) << "cannot read " << shadersDir() + file.path;
    ASSERT_TRUE(shader_compact::expandIncludes(text, readShader, source, failed)) << file.path << ": " << failed;
    EXPECT_EQ(shader_compact::compact(source), file.embedded) << file.path;
    EXPECT_FALSE(shader_compact::gluesTokens(source, file.embedded)) << file.path;
  }
}

TEST(ShaderCompact, IncludeLinesAreReplacedByTheirFiles) {
  const std::map<std::string, std::string> files = {
      {"a.glsl", "float a;\n#include \"b.glsl\"\n"},  // nested
      {"b.glsl", "float b;"},
  };
  const shader_compact::ReadFile read = [&files](const std::string& path, std::string& text) {
    const auto it = files.find(path);
    if (it == files.end()) return false;
    text = it->second;
    return true;
  };
  struct Case {
    const char* source;
    const char* expanded;  // nullptr: a file is missing
  } cases[] = {
      {"x;\n#include \"a.glsl\"\ny;", "x;\nfloat a;\nfloat b;\n\ny;"},
      {"  #  include\t\"b.glsl\"  \n", "float b;\n"},
      {"#include <b.glsl>\n#includes \"b.glsl\"\n#include \"b.glsl\" x\n// #include \"b.glsl\"",
       "#include <b.glsl>\n#includes \"b.glsl\"\n#include \"b.glsl\" x\n// #include \"b.glsl\""},  // not include lines
      {"x;\n#include \"gone.glsl\"\n", nullptr},
  };
  for (const Case& c : cases) {
    std::string out, failed;
    const bool ok = shader_compact::expandIncludes(c.source, read, out, failed);
    ASSERT_EQ(ok, c.expanded != nullptr) << c.source;
    EXPECT_EQ(ok ? out : failed, ok ? c.expanded : "gone.glsl") << c.source;
  }
}

TEST(ShaderCompact, Rules) {
  struct Case {
    const char* source;
    const char* compacted;
  } cases[] = {
      {"float a = b + c ;  // note\n", "float a=b+c;\n\n"},
      {"#version 410\nvoid f()\n{\n  x = 1; /* a\n comment */ y = 2;\n}\n", "#version 410\nvoid f(){x=1;y=2;}\n\n"},
      {"a;\n#define  M(x)   (x * 2)\nb;\n", "a;\n#define M(x) (x * 2)\nb;\n\n"},  // macros keep their spaces
      {"vec2   g = vec2 ( 1 , 0 ) ;", "vec2 g=vec2(1,0);\n\n"},
      {"\n\n   \n", "\n\n"},
      {"float a = b - -c;", "float a=b--c;\n\n"},  // glued: reported by gluesTokens
  };
  for (const Case& c : cases) EXPECT_EQ(shader_compact::compact(c.source), c.compacted) << c.source;
  EXPECT_TRUE(shader_compact::gluesTokens("float a = b - -c;", shader_compact::compact("float a = b - -c;")));
  EXPECT_FALSE(shader_compact::gluesTokens("i--; // x--", shader_compact::compact("i--; // x--")));
}

TEST(ShaderCompact, EveryEmbeddedFileIsAStringTableEntry) {
  int found = 0;
  for (int i = 0; i < kStringCount; ++i)
    if (shader_compact::fileForString(i)) ++found;
  EXPECT_EQ(found, shader_compact::kEmbeddedFileCount);
  EXPECT_STREQ(shader_compact::fileForString(0)->path, "common/header.glsl");
  EXPECT_EQ(shader_compact::fileForString(4), nullptr);  // a one-line literal
}

}  // namespace
