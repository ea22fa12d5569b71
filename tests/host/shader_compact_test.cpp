// The shader compactor's rules and include expansion on small texts, and the
// table that maps the embedded texts back to their files. The generator that
// the build runs is tested on whole folders by tests/shader_embed/run.sh.
#include "player/shader_compact.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content/content.h"
#include "content/graph.h"
#include "player/shader_files.h"

namespace {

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
  const shader_compact::EmbeddedFiles files{content::shaderFiles, content::shaderFileCount};
  int found = 0;
  for (int i = 0; i < kStringCount; ++i)
    if (shader_compact::fileForString(files, i)) ++found;
  EXPECT_EQ(found, content::shaderFileCount);
  EXPECT_STREQ(shader_compact::fileForString(files, 0)->path, "common/header.glsl");
  EXPECT_EQ(shader_compact::fileForString(files, 4), nullptr);  // a one-line literal
}

// Each entry of the generated table must pair a path with the text the build
// made from that file, or the developer mode reloads a program from the wrong
// file.
TEST(ShaderCompact, EachTableEntryPairsAFileWithItsText) {
  const auto read = [](const std::string& path, std::string& text) {
    return shader_compact::readFile(DEMO_SOURCE_DIR "/shaders/" + path, text);
  };
  for (int k = 0; k < content::shaderFileCount; ++k) {
    const shader_compact::EmbeddedFile& file = content::shaderFiles[k];
    std::string text, source, failed;
    ASSERT_TRUE(read(file.path, text)) << file.path;
    ASSERT_TRUE(shader_compact::expandIncludes(text, read, source, failed)) << file.path << ": " << failed;
    EXPECT_EQ(shader_compact::compact(source), file.embedded) << file.path;
  }
}

}  // namespace
