// The GLSL expression harness itself: case splitting, result types, errors,
// the pixel layout of a plain render, and texture and uniform binding.
#include "player/gl.h"
#include "tests/gl/shaderlib_support.h"

namespace shaderlib_test {
namespace {

// Each case expects everything up to the last ';' or '}' outside parentheses to become the
// statements and the rest the expression; a bare expression like h1(2.) leaves the statements
// empty.
TEST(ShaderLibHarness, SplitsStatementsFromTheExpression) {
  struct Case {
    const char* text;
    const char* statements;
    const char* expression;
  } cases[] = {
      {"h1(2.)", "", "h1(2.)"},
      {"vec2 p=vec2(1);pR(p,1.);p", "vec2 p=vec2(1);pR(p,1.);", "p"},
      // A for header's ';' is inside parentheses; the loop's closing brace ends the statements.
      {"float s=0.;for(int i=0;i<3;i++)s+=1.;s", "float s=0.;for(int i=0;i<3;i++)s+=1.;", "s"},
      {"float s=0.;for(int i=0;i<3;i++){s+=1.;}vec2(s)", "float s=0.;for(int i=0;i<3;i++){s+=1.;}", "vec2(s)"},
  };
  for (const Case& c : cases) {
    std::string statements, expression;
    glsleval::splitCase(c.text, &statements, &expression);
    EXPECT_EQ(statements, c.statements) << c.text;
    EXPECT_EQ(expression, c.expression) << c.text;
  }
}

TEST(ShaderLibHarness, ResultTypes) {
  runRows({
      {"1.5", {1.5f}, 0},
      {"vec3(1,2,3)", {1, 2, 3}, 0},
      {"ivec2(3,-4)", {3, -4}, 0},
      {"2>3", {0}, 0},
      {"float s=0.;for(int i=0;i<3;i++){s+=1.;}vec2(s,-s)", {3, -3}, 0},
  });
  // The direct evaluate calls below need a current GL context, which ensureContext sets up.
  testgl::ensureContext();
  glsleval::Value value;
  std::string error;
  // Asking for Vec4 from a scalar still reports four components; only the fourth is checked, and
  // PI must equal 3.142f exactly.
  ASSERT_TRUE(glsleval::evaluate("PI", glsleval::Type::Vec4, {}, &value, &error)) << error;
  EXPECT_EQ(value.count, 4);
  EXPECT_EQ(value.v[3], 3.142f);
  // Asking for Float from a vec3 keeps just the first component, 7.
  ASSERT_TRUE(glsleval::evaluate("vec3(7,8,9)", glsleval::Type::Float, {}, &value, &error)) << error;
  EXPECT_EQ(value.count, 1);
  EXPECT_EQ(value.v[0], 7.f);
}

TEST(ShaderLibHarness, CompileErrorsComeBackWithTheLog) {
  testgl::ensureContext();
  std::vector<glsleval::Value> values;
  std::string error;
  // One bad expression fails the whole batch, and the error string must carry the compiler log
  // naming the unknown function.
  EXPECT_FALSE(glsleval::evaluate({"1.", "noSuchFunction(1.)"}, glsleval::Type::Auto, {}, &values, &error));
  EXPECT_NE(error.find("noSuchFunction"), std::string::npos) << error;
}

// A plain render: rows bottom first, Y = the target size.
TEST(ShaderLibHarness, RenderLayoutAndTarget) {
  testgl::ensureContext();
  std::vector<float> rgba;
  std::string error;
  // With a 3 x 2 target, Y must read (3, 2) in every pixel, and gl_FragCoord gives pixel centres,
  // so x and y end in .5.
  ASSERT_TRUE(glsleval::renderProgram({"#version 410\nuniform vec2 Y;out vec4 Z;\n",
                                       "void main(){Z=vec4(gl_FragCoord.xy,Y);}\n"},
                                      3, 2, {}, &rgba, &error))
      << error;
  ASSERT_EQ(rgba.size(), 3u * 2u * 4u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Pixel (x, y) sits at (y * 3 + x) * 4, with y = 0 the bottom row, where gl_FragCoord.y is
      // .5.
      const float* p = &rgba[size_t(y * 3 + x) * 4];
      EXPECT_EQ(p[0], x + .5f);
      EXPECT_EQ(p[1], y + .5f);
      EXPECT_EQ(p[2], 3.f);
      EXPECT_EQ(p[3], 2.f);
    }
}

// Textures go to V[0], V[1], ... in order; uniforms by name.
TEST(ShaderLibHarness, TexturesAndUniforms) {
  testgl::ensureContext();
  const gl::Core11 gl11 = gl::driverCore11();
  GLuint textures[2];
  gl11.genTextures(2, textures);
  const float texels[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  for (int k = 0; k < 2; ++k) {
    gl11.bindTexture(GL_TEXTURE_2D, textures[k]);
    gl11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texels[k]);
    // GL_NEAREST replaces the mipmapped default min filter, without which these one-level textures
    // would be incomplete and sample as zero.
    gl11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  glsleval::Setup setup;
  setup.textures = {textures[0], textures[1]};
  setup.uniforms = {uniform("aI", {2.5f}), uniform("aZ", {.25f, .75f})};
  runRows({{"texture(V[0],vec2(.5))", {1, 2, 3, 4}, 0},
           {"texture(V[1],vec2(.5))", {5, 6, 7, 8}, 0},
           {"vec3(aI,aZ)", {2.5f, .25f, .75f}, 0}},
          setup);
  glDeleteTextures(2, textures);
}

}  // namespace
}  // namespace shaderlib_test
