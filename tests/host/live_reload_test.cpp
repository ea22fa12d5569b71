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
  const int fovAt = sceneAt + lineStarting(keys_.substr(keys_.find("scene 5 ")), "fov ", &fovLine) - 1;
  ASSERT_GT(fovAt, sceneAt);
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
      {"another kind of scene", sceneAt, "scene 5 ring", false, sceneAt,
       "scene 5 is a ring scene where the show has city"},
      {"a track fewer", fovAt, "", false, sceneAt, "scene 5 has"},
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
      {"a line too long", "    {\"THE CITIES\",", false, "longer than 8 characters"},
      {"a character the font lacks", "    {\"THE CIT!\",", false, "a character the font does not have"},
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
