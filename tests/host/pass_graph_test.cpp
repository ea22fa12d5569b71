// The pass graph, checked through a recording GL: which passes run under each
// rule, and the exact call order of a pass.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/graph.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/programs.h"
#include "player/timeline.h"

namespace {

// An evaluated scene with every track value 0 (the pass graph reads only which tracks it has).
timeline::SceneState stateOf(int scene) {
  // Only `scene` is set, because the graph chooses its track uploads by the scene's track count.
  timeline::SceneState state;
  state.scene = scene;
  return state;
}

// One GL call as the fake driver saw it. `args` holds ints and floats alike as doubles.
struct Call {
  std::string fn;
  std::string name;  // uniform name for uniform calls
  std::vector<double> args;
};

// The recorder is global because the GL hooks are free functions with no context pointer.
std::vector<Call> calls;
// The index into this list is the uniform location returned. Every lookup gets a new location,
// even for a name already seen.
std::vector<std::string> locationNames;

void record(const char* fn, std::vector<double> args = {}, std::string name = "") {
  calls.push_back({fn, std::move(name), std::move(args)});
}
// Maps a location back to its uniform name, giving "?" for any location that getUniformLocation
// never returned.
std::string nameOf(GLint loc) { return loc >= 0 && loc < GLint(locationNames.size()) ? locationNames[loc] : "?"; }

// Entry points beyond 1.1.
GLuint APIENTRY createShaderProgramv(GLenum, GLsizei, const GLchar* const*) {
  // Program names start at 100 and keep rising across all tests, since `next` is static. This is
  // why SetUp rebuilds programOf from the names of that build.
  static GLuint next = 100;
  record("glCreateShaderProgramv");
  return next++;
}
void APIENTRY genFramebuffers(GLsizei n, GLuint* out) {
  // Each call numbers its framebuffers 200 + k, starting again at 200.
  for (GLsizei k = 0; k < n; ++k) out[k] = GLuint(200 + k);
  record("glGenFramebuffers", {double(n)});
}
void APIENTRY bindFramebuffer(GLenum, GLuint fb) { record("glBindFramebuffer", {double(fb)}); }
void APIENTRY framebufferTexture2D(GLenum, GLenum attachment, GLenum, GLuint tex, GLint) {
  // The attachment is recorded as its index from GL_COLOR_ATTACHMENT0, followed by the texture
  // name.
  record("glFramebufferTexture2D", {double(attachment - GL_COLOR_ATTACHMENT0), double(tex)});
}
void APIENTRY drawBuffers(GLsizei n, const GLenum*) { record("glDrawBuffers", {double(n)}); }
void APIENTRY useProgram(GLuint p) { record("glUseProgram", {double(p)}); }
GLint APIENTRY getUniformLocation(GLuint, const GLchar* name) {
  locationNames.push_back(name);
  record("glGetUniformLocation", {}, name);
  return GLint(locationNames.size() - 1);
}
void APIENTRY uniform1f(GLint l, GLfloat v) { record("glUniform1f", {v}, nameOf(l)); }
void APIENTRY uniform2f(GLint l, GLfloat a, GLfloat b) { record("glUniform2f", {a, b}, nameOf(l)); }
void APIENTRY uniform1i(GLint l, GLint v) { record("glUniform1i", {double(v)}, nameOf(l)); }
void APIENTRY uniform1iv(GLint l, GLsizei n, const GLint*) { record("glUniform1iv", {double(n)}, nameOf(l)); }
void APIENTRY uniform1fv(GLint l, GLsizei n, const GLfloat*) { record("glUniform1fv", {double(n)}, nameOf(l)); }
void APIENTRY uniform2fv(GLint l, GLsizei n, const GLfloat*) { record("glUniform2fv", {double(n)}, nameOf(l)); }
void APIENTRY uniform3fv(GLint l, GLsizei n, const GLfloat*) { record("glUniform3fv", {double(n)}, nameOf(l)); }
void APIENTRY uniform4fv(GLint l, GLsizei n, const GLfloat*) { record("glUniform4fv", {double(n)}, nameOf(l)); }
void APIENTRY uniformMatrix4fv(GLint l, GLsizei n, GLboolean, const GLfloat*) {
  record("glUniformMatrix4fv", {double(n)}, nameOf(l));
}
// The unit is recorded as its offset from GL_TEXTURE0, so it can be compared with the value later
// given to glUniform1i.
void APIENTRY activeTexture(GLenum unit) { record("glActiveTexture", {double(unit - GL_TEXTURE0)}); }

// Resolves the entry points beyond OpenGL 1.1 by name. Any name not listed here fails the test and
// yields null.
void* lookup(const char* name) {
  const std::string n = name;
  if (n == "glCreateShaderProgramv") return reinterpret_cast<void*>(&createShaderProgramv);
  if (n == "glGenFramebuffers") return reinterpret_cast<void*>(&genFramebuffers);
  if (n == "glBindFramebuffer") return reinterpret_cast<void*>(&bindFramebuffer);
  if (n == "glFramebufferTexture2D") return reinterpret_cast<void*>(&framebufferTexture2D);
  if (n == "glDrawBuffers") return reinterpret_cast<void*>(&drawBuffers);
  if (n == "glUseProgram") return reinterpret_cast<void*>(&useProgram);
  if (n == "glGetUniformLocation") return reinterpret_cast<void*>(&getUniformLocation);
  if (n == "glUniform1f") return reinterpret_cast<void*>(&uniform1f);
  if (n == "glUniform2f") return reinterpret_cast<void*>(&uniform2f);
  if (n == "glUniform1i") return reinterpret_cast<void*>(&uniform1i);
  if (n == "glUniform1iv") return reinterpret_cast<void*>(&uniform1iv);
  if (n == "glUniform1fv") return reinterpret_cast<void*>(&uniform1fv);
  if (n == "glUniform2fv") return reinterpret_cast<void*>(&uniform2fv);
  if (n == "glUniform3fv") return reinterpret_cast<void*>(&uniform3fv);
  if (n == "glUniform4fv") return reinterpret_cast<void*>(&uniform4fv);
  if (n == "glUniformMatrix4fv") return reinterpret_cast<void*>(&uniformMatrix4fv);
  if (n == "glActiveTexture") return reinterpret_cast<void*>(&activeTexture);
  ADD_FAILURE() << "unexpected entry point " << n;
  return nullptr;
}

// OpenGL 1.1 entry points.
void APIENTRY genTextures(GLsizei n, GLuint* out) {
  // Texture names are 300 + k within each call.
  for (GLsizei k = 0; k < n; ++k) out[k] = GLuint(300 + k);
  record("glGenTextures", {double(n)});
}
void APIENTRY bindTexture(GLenum, GLuint t) { record("glBindTexture", {double(t)}); }
void APIENTRY texImage2D(GLenum, GLint, GLint fmt, GLsizei w, GLsizei h, GLint, GLenum, GLenum, const void*) {
  record("glTexImage2D", {double(fmt), double(w), double(h)});
}
void APIENTRY texParameteri(GLenum, GLenum p, GLint v) { record("glTexParameteri", {double(p), double(v)}); }
void APIENTRY viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  record("glViewport", {double(x), double(y), double(w), double(h)});
}
void APIENTRY recti(GLint a, GLint b, GLint c, GLint d) {
  record("glRecti", {double(a), double(b), double(c), double(d)});
}

// Routes every GL call the player makes into `calls`, builds the programs and the 1280x720
// targets, then clears the record so that each test sees only its own calls.
class PassGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lookup serves the newer entry points, while the 1.1 ones are swapped directly into
    // gl::core11.
    gl::setLookup(&lookup);
    gl::core11.genTextures = &genTextures;
    gl::core11.bindTexture = &bindTexture;
    gl::core11.texImage2D = &texImage2D;
    gl::core11.texParameteri = &texParameteri;
    gl::core11.viewport = &viewport;
    gl::core11.recti = &recti;
    programs::buildPrograms();
    passes::createRenderTargets(1280, 720);
    // Maps each of the 16 programs' GL names back to its program index, so that recorded passes
    // can be named.
    for (int k = 0; k < 16; ++k) programOf[programs::programName(k)] = k;
    calls.clear();
    locationNames.clear();
  }
  void TearDown() override {
    gl::setLookup(nullptr);
    // Restores the driver's 1.1 table so that nothing after this fixture calls the recorder.
    gl::core11 = gl::driverCore11();
  }

  // Splits the recorded calls into passes (each begins with glUseProgram) and
  // names each pass by its program and framebuffer.
  struct RecordedPass {
    int program = -1;
    int framebuffer = -1;
    std::vector<Call> calls;
  };
  // A new pass starts at each glUseProgram. Calls made before the first one belong to no pass and
  // are dropped.
  std::vector<RecordedPass> recordedPasses() const {
    std::vector<RecordedPass> out;
    for (const Call& c : calls) {
      if (c.fn == "glUseProgram") {
        out.push_back({});
        // at() throws if a program name is not one from this fixture's build.
        out.back().program = programOf.at(GLuint(c.args[0]));
      }
      if (out.empty()) continue;
      if (c.fn == "glBindFramebuffer") out.back().framebuffer = int(c.args[0]);
      out.back().calls.push_back(c);
    }
    return out;
  }
  // The pass index whose program and framebuffer match.
  static int passOf(const RecordedPass& p) {
    // Finds the pass descriptor with this program whose target, where targetPlus1 - 1 gives -1 for
    // none, has the framebuffer name recorded. Returns -1 when nothing matches.
    for (int k = 0; k < kPassCount; ++k) {
      const int target = PassDescs[k].targetPlus1 - 1;
      if (PassDescs[k].program == p.program && int(passes::framebufferName(target)) == p.framebuffer) return k;
    }
    return -1;
  }
  std::map<GLuint, int> programOf;
};

// Both ends are included: range(0, 26) has 27 entries.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int k = from; k <= to; ++k) v.push_back(k);
  return v;
}

// The player creates one texture per attachment into the storage the tables
// give it: the texture count must be the attachments' sum.
TEST(PassTables, OneTexturePerAttachment) {
  const ShowTables& show = player::tables();
  int attachments = 0;
  for (int r = 0; r < show.targetCount; ++r) attachments += show.targets[r].attachments;
  EXPECT_EQ(attachments, show.textureCount);
}

TEST_F(PassGraph, PrecalculationRunsEveryPassIntoATargetOnceWithTimeZero) {
  // The ring list is run under the precalculation rule at time 0.
  passes::runPassList(kRingList, passes::Rule::Precalculation, 0.0f, stateOf(0));
  const auto recorded = recordedPasses();
  std::vector<int> ran;
  for (const auto& p : recorded) ran.push_back(passOf(p));
  // Passes 0 to 26 run once each, in order. Pass 27 is absent, which is consistent with the tests
  // below that show it draws into no target.
  EXPECT_EQ(ran, range(0, 26));
  for (const auto& p : recorded) {
    int fontUploads = 0, gridUploads = 0;
    for (const Call& c : p.calls) {
      // Every pass must set aI to 0, and must upload the 448-entry `h` array and the 320-entry `i`
      // array exactly once each.
      if (c.fn == "glUniform1f" && c.name == "aI") EXPECT_EQ(c.args[0], 0.0);
      if (c.fn == "glUniform1iv" && c.name == "h") fontUploads += c.args[0] == 448;
      if (c.fn == "glUniform1iv" && c.name == "i") gridUploads += c.args[0] == 320;
    }
    EXPECT_EQ(fontUploads, 1);
    EXPECT_EQ(gridUploads, 1);
  }
}

TEST_F(PassGraph, FrameRuleRunsTheTwentyFivePassesOfEachList) {
  struct Case {
    int offset;
    std::vector<int> expected;
  };
  // The 23 passes 5 to 27 are shared by every list. Each list adds its own two leading passes,
  // which makes 25 in total.
  std::vector<int> chain = range(5, 27);
  auto with = [&](std::vector<int> head) {
    head.insert(head.end(), chain.begin(), chain.end());
    return head;
  };
  // Ring starts 3, 4; tunnel starts 28, 29; city starts 30, 4, sharing pass 4 with ring.
  const Case cases[] = {{kRingList, with({3, 4})}, {kTunnelList, with({28, 29})}, {kCityList, with({30, 4})}};
  for (const Case& c : cases) {
    calls.clear();
    passes::runPassList(c.offset, passes::Rule::Frame, 12.5f, stateOf(0));
    std::vector<int> ran;
    for (const auto& p : recordedPasses()) {
      ran.push_back(passOf(p));
      for (const Call& call : p.calls) {
        // No glUniform1iv may appear under the frame rule, since the `h` and `i` arrays go up only
        // during precalculation.
        EXPECT_NE(call.fn, "glUniform1iv") << "font and text are uploaded only in the precalculation step";
        if (call.fn == "glUniform1f" && call.name == "aI") EXPECT_EQ(call.args[0], 12.5);
      }
    }
    EXPECT_EQ(ran, c.expected) << "list at offset " << c.offset;
    EXPECT_EQ(ran.size(), 25u);
  }
}

// Rendering up to a stage runs the frame rule's passes up to the stage's
// last pass, and names the target that pass drew into.
TEST_F(PassGraph, StagesEndWhereTheChainReachesThem) {
  struct Case {
    int offset;
    Stage stage;
    int lastPass, target, passCount;
  };
  // Example: ring up to Composite runs 3, 4, then 5 to 25, which is 2 + 21 = 23 passes; it ends on
  // pass 25 and reports target 3. Final ends on pass 27 with target -1.
  const Case cases[] = {
      {kRingList, Stage::Scene, 3, 3, 1},        {kTunnelList, Stage::Scene, 28, 3, 1},
      {kCityList, Stage::Lens, 4, 4, 2},         {kTunnelList, Stage::Lens, 29, 4, 2},
      {kRingList, Stage::Composite, 25, 3, 23},  {kCityList, Stage::Grade, 26, 4, 24},
      {kTunnelList, Stage::Final, 27, -1, 25},
  };
  for (const Case& c : cases) {
    calls.clear();
    // runPassListTo returns the target that the stage's last pass drew into.
    const int target = passes::runPassListTo(c.offset, c.stage, 2.0f, stateOf(0));
    const auto recorded = recordedPasses();
    ASSERT_EQ(static_cast<int>(recorded.size()), c.passCount) << "stage " << static_cast<int>(c.stage);
    EXPECT_EQ(passOf(recorded.back()), c.lastPass) << "stage " << static_cast<int>(c.stage);
    EXPECT_EQ(target, c.target) << "stage " << static_cast<int>(c.stage);
  }
}

// The twelve steps of a pass, by function name, with the uniform names.
TEST_F(PassGraph, EachPassMakesItsCallsInTheFixedOrder) {
  // Scene 5 is used so that the trackCount(5) track uploads appear in every pass.
  passes::runPassList(kCityList, passes::Rule::Frame, 3.0f, stateOf(5));
  const int tracks = timeline::trackCount(5);
  for (const auto& p : recordedPasses()) {
    const int pass = passOf(p);
    const int target = PassDescs[pass].targetPlus1 - 1;
    std::vector<std::string> expected = {"glUseProgram", "glBindFramebuffer"};
    // Only a pass with a target, where targetPlus1 is above 0, calls glDrawBuffers.
    if (target >= 0) expected.push_back("glDrawBuffers");
    expected.insert(expected.end(), {"glViewport", "glGetUniformLocation:Y", "glUniform2f:Y",
                                     "glGetUniformLocation:aI", "glUniform1f:aI"});
    for (int k = 0; k < PassInputTable[pass].count; ++k) {
      const std::string v = "V[" + std::to_string(k) + "]";
      expected.insert(expected.end(), {"glActiveTexture", "glBindTexture", "glGetUniformLocation:" + v,
                                       "glUniform1i:" + v});
    }
    for (int j = 0; j < tracks; ++j) {
      expected.push_back("glGetUniformLocation");  // the track's uniform name
      expected.push_back("glUniform");             // 1fv..4fv by component count
    }
    expected.insert(expected.end(), {"glGetUniformLocation:uV", "glUniformMatrix4fv:uV",
                                     "glGetUniformLocation:aZ", "glUniform2f:aZ", "glRecti"});
    std::vector<std::string> got;
    for (const Call& c : p.calls) {
      std::string s = c.fn;
      // Matches the "glUniformNfv" names, which are exactly 12 characters ending in "fv".
      // glUniform1iv has the same length but ends "iv", and glUniformMatrix4fv is longer, so
      // neither is folded.
      const bool trackUpload = s.rfind("glUniform", 0) == 0 && s.size() == 12 && s.substr(10) == "fv";
      if (trackUpload) s = "glUniform";
      else if (!c.name.empty()) s += ":" + c.name;
      got.push_back(s);
    }
    // Track name lookups are checked by position only (their names vary by scene).
    for (size_t k = 0; k < got.size() && k < expected.size(); ++k)
      if (expected[k] == "glGetUniformLocation" && got[k].rfind("glGetUniformLocation", 0) == 0) got[k] = expected[k];
    EXPECT_EQ(got, expected) << "pass " << pass;
  }
}

TEST_F(PassGraph, CompositeBindsSixInputsWithTheLensDirtLast) {
  // Pass 25 is the composite pass.
  passes::runPass(25, passes::Rule::Frame, 1.0f, stateOf(0));
  std::vector<std::pair<int, std::string>> bound;  // (unit, sampler name) per input
  int unit = -1;
  GLuint texture = 0;
  std::vector<GLuint> textures;
  for (const Call& c : calls) {
    if (c.fn == "glActiveTexture") unit = int(c.args[0]);
    // `texture` keeps the most recently bound name, while `textures` keeps them all in order.
    if (c.fn == "glBindTexture") textures.push_back(texture = GLuint(c.args[0]));
    if (c.fn == "glUniform1i") {
      bound.emplace_back(unit, c.name);
      // Each sampler uniform is given the unit that was made active just before it.
      EXPECT_EQ(c.args[0], unit);
    }
  }
  ASSERT_EQ(bound.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(bound[k].second, "V[" + std::to_string(k) + "]");
  // The sixth input bound is texture 0.
  EXPECT_EQ(textures.back(), passes::textureName(0)) << "the lens dirt (texture 0) is V[5]";
}

TEST_F(PassGraph, OnlyTheWindowPassSkipsDrawBuffersAndUsesTheScreenSize) {
  // Pass 27 draws to the window, so the viewport is the full 1280x720 size set up in SetUp.
  passes::runPass(27, passes::Rule::Frame, 1.0f, stateOf(0));
  for (const Call& c : calls) EXPECT_NE(c.fn, "glDrawBuffers");
  bool sawViewport = false;
  for (const Call& c : calls)
    if (c.fn == "glViewport") {
      sawViewport = true;
      EXPECT_EQ(c.args, (std::vector<double>{0, 0, 1280, 720}));
    }
  EXPECT_TRUE(sawViewport);
  calls.clear();
  // Pass 26 draws into a target, so it calls glDrawBuffers exactly once.
  passes::runPass(26, passes::Rule::Frame, 1.0f, stateOf(0));
  int drawBuffers = 0;
  for (const Call& c : calls) drawBuffers += c.fn == "glDrawBuffers";
  EXPECT_EQ(drawBuffers, 1);
}

TEST_F(PassGraph, TargetsAreCreatedWithTheSizeRuleAndClampOnlyPerFrame) {
  calls.clear();
  // 1366x768 is chosen because halving it leaves remainders, which tests the truncation.
  passes::createRenderTargets(1366, 768);
  std::vector<std::vector<double>> images;
  int clamps = 0;
  for (const Call& c : calls) {
    if (c.fn == "glTexImage2D") images.push_back({c.args[1], c.args[2]});
    // A texture parameter is counted when its value is GL_CLAMP, whatever the parameter name.
    if (c.fn == "glTexParameteri" && c.args[1] == GL_CLAMP) ++clamps;
    if (c.fn == "glTexImage2D") EXPECT_EQ(c.args[0], GL_RGBA32F);
  }
  ASSERT_EQ(images.size(), 18u);
  EXPECT_EQ(images[0], (std::vector<double>{1366, 768}));
  // Textures 1 to 6 are 1024 square and texture 7 is 400 square, whatever the screen size.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(images[k], (std::vector<double>{1024, 1024}));
  EXPECT_EQ(images[7], (std::vector<double>{400, 400}));
  // The bloom widths halve with truncation, each width used twice: 1366/2 = 683, 683/2 = 341.5 →
  // 341, 341/2 = 170.5 → 170, 170/2 = 85.
  const double bloomWidths[] = {683, 683, 341, 341, 170, 170, 85, 85};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(images[10 + k][0], bloomWidths[k]) << "texture " << 10 + k;
  EXPECT_EQ(clamps, 2 * 10) << "wrap S and T on the ten per-frame textures";

  // Y carries the truncated sizes.
  calls.clear();
  // Passes 5, 10, 15 and 20 set Y to the truncated widths 683, 341, 170 and 85, matching the
  // targets created above.
  for (int pass : {5, 10, 15, 20}) passes::runPass(pass, passes::Rule::Frame, 0.0f, stateOf(0));
  std::vector<double> widths;
  for (const Call& c : calls)
    if (c.fn == "glUniform2f" && c.name == "Y") widths.push_back(c.args[0]);
  EXPECT_EQ(widths, (std::vector<double>{683, 341, 170, 85}));
}

}  // namespace
