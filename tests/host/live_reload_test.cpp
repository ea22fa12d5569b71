// Live authoring's keys and text reloads on copies of the show's sources: a
// good edit is packed and installed, a faulty one or one that changes a shape
// the show fixes is refused with file, line and reason and changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/live.h"
#include "content/content.h"
#include "content/show_record.h"
#include "player/player.h"
#include "player/shader_compact.h"
#include "player/tracks.h"

namespace {

std::string readText(const std::string& path) {
  std::string text;
  shader_compact::readFile(path, text);
  return text;
}

// The first line of `text` starting with `head`, as (1-based number, text).
int lineStarting(const std::string& text, const std::string& head, std::string* line = nullptr) {
  std::istringstream in(text);
  std::string row;
  for (int n = 1; std::getline(in, row); ++n)
    if (row.compare(0, head.size(), head) == 0) {
      if (line) *line = row;
      return n;
    }
  return 0;
}

std::string replaceLine(const std::string& text, int number, const std::string& with) {
  std::istringstream in(text);
  std::string row, out;
  for (int n = 1; std::getline(in, row); ++n) out += (n == number ? with : row) + "\n";
  return out;
}

class LiveReload : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/live-reload-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    keys_ = readText(std::string(DEMO_SOURCE_DIR) + "/content/keys.cpp");
    text_ = readText(std::string(DEMO_SOURCE_DIR) + "/content/font_text.cpp");
    ASSERT_FALSE(keys_.empty());
    ASSERT_FALSE(text_.empty());
  }
  void TearDown() override {
    std::remove((dir_ + "/keys.cpp").c_str());
    std::remove((dir_ + "/font_text.cpp").c_str());
    std::remove((dir_ + "/show_record.h").c_str());
    rmdir(dir_.c_str());
    player::useTables(content::showTables());
  }
  std::string write(const char* name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_, keys_, text_;
};

TEST_F(LiveReload, KeysEditsArePackedOrRefusedWithFileLineAndReason) {
  std::string fovLine;
  const int sceneAt = lineStarting(keys_, "scene 5 ");
  ASSERT_GT(sceneAt, 0);
  const std::string scene5 = keys_.substr(keys_.find("scene 5 "));
  const int fovAt = sceneAt + lineStarting(scene5, "fov ", &fovLine) - 1;
  ASSERT_GT(fovAt, sceneAt);
  // Scene 5 is set in the city: its haze is `fade-to-white`, track 8.
  const int hazeAt = sceneAt + lineStarting(scene5, "fade-to-white ") - 1;
  ASSERT_GT(hazeAt, sceneAt);
  struct Case {
    const char* what;
    int line;          // line to replace (0: none)
    std::string with;  // its new text
    bool ok;
    int reportLine;    // line the report names
    std::string reason;
  };
  const Case cases[] = {
      {"unchanged", 0, "", true, 0, ""},
      {"a value", fovAt, "fov       0: 0.5", true, 0, ""},
      {"a value that is not a number", fovAt, "fov       0: x", false, fovAt, "expected a key value"},
      {"keys out of order", fovAt, "fov       8: 0.5; 2: 0.5", false, fovAt, "keys must be sorted by time"},
      {"a key more", fovAt, "fov       0: 0.5; 8: 0.5", false, fovAt,
       "scene 5 track 6 (fov) component 0 has 2 keys where the show has 1"},
      // Set in another world, the scene's names are not that world's.
      {"another world", sceneAt, "scene 5 ring", false, sceneAt + lineStarting(scene5, "craft-pitch ") - 1,
       "unknown track `craft-pitch` for a ring scene (a city track); its tracks are "},
      {"a track fewer", fovAt, "", false, sceneAt, "scene 5 has"},
      // Tracks by name: the refusals name the track as written and the scene's world.
      {"a value by name", hazeAt, "fade-to-white 0: 0.25", true, 0, ""},
      {"a key more by name", hazeAt, "fade-to-white 0: 0.25; 8: 0", false, hazeAt,
       "scene 5 track 8 (fade-to-white) component 0 has 2 keys where the show has 1"},
      {"another track's name", hazeAt, "mood 0: 0", false, hazeAt,
       "scene 5 track 8 is mood where the show has fade-to-white"},
      {"the uniform's stored name", hazeAt, "AD 0: 0.25", false, hazeAt,
       "unknown track `AD` for a city scene; tracks are written by name: in a city scene `AD` is `fade-to-white`"},
      {"a name of another world", hazeAt, "lamp-flicker 0: 0.25", false, hazeAt,
       "unknown track `lamp-flicker` for a city scene (a tunnel track); its tracks are position, rotation, fov, "},
      {"a slip", hazeAt, "fade-to-whit 0: 0.25", false, hazeAt,
       "unknown track `fade-to-whit` for a city scene; did you mean `fade-to-white`?"},
      // The packer reads up to a NUL byte: the rest of the keys would be lost unseen.
      {"a NUL byte", fovAt, std::string("fov       0: 0.5") + '\0' + " junk", false, fovAt, "a NUL byte in the keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player::useTables(content::showTables());
    const Track* before = player::tables().tracks;
    const std::string path = write("keys.cpp", c.line ? replaceLine(keys_, c.line, c.with) : keys_);
    const app::live::Outcome outcome = app::live::reloadKeys(path);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.message;
    if (c.ok) {
      EXPECT_NE(player::tables().tracks, before) << "new tables installed";
      continue;
    }
    EXPECT_EQ(player::tables().tracks, before) << "the tables in use stay";
    const std::string place = path + ":" + std::to_string(c.reportLine) + ": ";
    EXPECT_EQ(outcome.message.compare(0, place.size(), place), 0) << outcome.message;
    EXPECT_NE(outcome.message.find(c.reason), std::string::npos) << outcome.message;
    EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << "one line";
  }
  // The value reached the packed key the player reads.
  player::useTables(content::showTables());
  ASSERT_TRUE(app::live::reloadKeys(write("keys.cpp", replaceLine(keys_, fovAt, "fov       0: 0.5"))).ok);
  const ShowTables& t = player::tables();
  const Track& fov = t.tracks[t.sceneTracks[5].firstInt / kIntsPerTrack + 6];
  ASSERT_EQ(fov.uniformSlot, kStrFieldOfView);
  EXPECT_EQ(tracks::keyValue(t.keys[fov.keys[0]]), 0.5f);
  // So did a value written by a track's name.
  player::useTables(content::showTables());
  ASSERT_TRUE(app::live::reloadKeys(write("keys.cpp", replaceLine(keys_, hazeAt, "fade-to-white   0: 0.25"))).ok);
  const ShowTables& u = player::tables();
  const Track& haze = u.tracks[u.sceneTracks[5].firstInt / kIntsPerTrack + 8];
  ASSERT_EQ(haze.uniformSlot, showrecord::kFadeToWhiteSlot);
  EXPECT_EQ(tracks::keyValue(u.keys[haze.keys[0]]), 0.25f);
}

// Made-up keys that reach each fixed limit of the packer: refused with the
// limit and the figure at the line that reaches it, and the keys in use stay.
TEST_F(LiveReload, KeysPastAFixedLimitAreRefusedNamingTheLimitAndTheFigure) {
  // `scenes` scenes of `tracks` one-key fov tracks each; `extra` after the last.
  const auto scenes = [](int count, int tracks, const std::string& extra = "") {
    std::string text;
    for (int s = 0; s < count; ++s) {
      text += "scene " + std::to_string(s) + " city\n";
      for (int t = 0; t < tracks; ++t) text += "fov 0: 1\n";
    }
    return text + extra;
  };
  // A track of `keys` keys at beats 0, 1, ... of the value `value`.
  const auto longTrack = [](int keys, int value) {
    std::string text = "fov ";
    for (int k = 0; k < keys; ++k) text += (k ? "; " : "") + std::to_string(k) + ": " + std::to_string(value);
    return text + "\n";
  };
  std::string fullTable = "scene 0 city\n";  // 16 tracks of 64 different keys fill the 1,024 keys
  for (int t = 0; t < 16; ++t) fullTable += longTrack(64, t);
  fullTable += "scene 1 city\n" + longTrack(2, 99);
  struct Case {
    const char* what;
    std::string text;  // the authored keys
    int line;          // of the text, that the refusal names
    std::string reason;
  };
  const Case cases[] = {
      {"scenes", scenes(33, 1), 65, "too many scenes: 33, at most 32"},
      {"tracks", scenes(21, 16), 1 + 20 * 17 + 1, "too many tracks: 321, at most 320"},
      {"tracks in a scene", scenes(1, 17), 18, "too many tracks in a scene: 17, at most 16"},
      {"components", scenes(1, 0, "position 0: 0 | 0: 0 | 0: 0 | 0: 0 | 0: 0\n"), 2,
       "too many components in a track: 5, at most 4"},
      {"keys in a component", scenes(1, 0, longTrack(65, 1)), 2, "too many keys in one component: 65, at most 64"},
      {"keys in the table", fullTable, 19, "too many keys for the key table: 1,026, at most 1,024"},
      {"digits of a number", scenes(1, 0, "fov 0: 12345678901234567890\n"), 2,
       "too many significant digits in a number: 20, at most 19"},
      {"digits after the point", scenes(1, 0, "fov 0.0000000000000000000000000001: 1\n"), 2,
       "too many digits after the point in a number: 28, at most 27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player::useTables(content::showTables());
    const Track* before = player::tables().tracks;
    const std::string path = write("keys.cpp", "constexpr const char kAuthoredKeys[] = R\"(" + c.text + ")\";\n");
    const app::live::Outcome outcome = app::live::reloadKeys(path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, path + ":" + std::to_string(c.line) + ": " + c.reason);
    EXPECT_EQ(player::tables().tracks, before) << "the keys in use stay";
  }
}

TEST_F(LiveReload, SceneNamesComeFromTheRecordRows) {
  const std::string record = readText(std::string(DEMO_SOURCE_DIR) + "/content/show_record.h");
  const std::string name = showrecord::kScenes[5].name;
  EXPECT_EQ(app::live::sceneName(5), name);
  const size_t at = record.find("\"" + name + "\"");
  ASSERT_NE(at, std::string::npos);
  std::string renamed = record;
  renamed.replace(at, name.size() + 2, "\"a new name\"");
  const std::string path = write("show_record.h", renamed);
  ASSERT_TRUE(app::live::reloadSceneNames(path).ok);
  EXPECT_EQ(app::live::sceneName(5), "a new name");
  EXPECT_EQ(app::live::sceneName(4), showrecord::kScenes[4].name);
  // A row without its name is refused, and the names stay.
  std::string unnamed = record;
  unnamed.replace(at, name.size() + 2, "nullptr");
  const app::live::Outcome refused = app::live::reloadSceneNames(write("show_record.h", unnamed));
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("25 scene names where the show has 26 scenes"), std::string::npos) << refused.message;
  EXPECT_EQ(app::live::sceneName(5), "a new name");
  ASSERT_TRUE(app::live::reloadSceneNames(write("show_record.h", record)).ok);
  std::remove(path.c_str());
}

TEST_F(LiveReload, TextEditsArePackedOrRefusedWithFileLineAndReason) {
  std::string first;
  const int at = lineStarting(text_, "    {\"THE CITY\",", &first);
  ASSERT_GT(at, 0);
  struct Case {
    const char* what;
    std::string with;
    bool ok;
    std::string reason;
  };
  const Case cases[] = {
      {"unchanged", first, true, ""},
      {"another line", "    {\"A CITY\",", true, ""},
      {"a line too long", "    {\"THE CITIES\",", false, "a page line too long: 10, at most 8 characters"},
      {"a character the font lacks", "    {\"THE CIT!\",", false, "a character the font does not have: '!'"},
      {"an escape the reader does not take", "    {\"THE\\tCITY\",", false, "an escape other than"},
      {"a line fewer", "    {", false, "39 page lines where the show has 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player::useTables(content::showTables());
    const int32_t* before = player::tables().textWords;
    const std::string path = write("font_text.cpp", replaceLine(text_, at, c.with));
    const app::live::Outcome outcome = app::live::reloadText(path);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.message;
    if (c.ok) continue;
    EXPECT_EQ(player::tables().textWords, before) << "the grid in use stays";
    EXPECT_EQ(outcome.message.compare(0, path.size() + 1, path + ":"), 0) << outcome.message;
    EXPECT_NE(outcome.message.find(c.reason), std::string::npos) << outcome.message;
  }
  // A line of the edited page lands in the grid: "A CITY" starts page 1.
  player::useTables(content::showTables());
  ASSERT_TRUE(app::live::reloadText(write("font_text.cpp", replaceLine(text_, at, "    {\"A CITY\",")).c_str()).ok);
  const int32_t* grid = player::tables().textWords;
  EXPECT_EQ(grid[80 + 0], 0);   // 'A', glyph 0
  EXPECT_EQ(grid[80 + 1], 28);  // a space: the empty cell
  EXPECT_NE(grid[80 + 0], content::showTables().textWords[80 + 0]);
}

}  // namespace
