#include "app/live.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "app/session.h"
#include "content/font_text.h"
#include "content/graph.h"
#include "content/show_record.h"
#include "content/timeline_data.h"
#include "live_config.h"
#include "player/player.h"
#include "player/shader_compact.h"

namespace app::live {

Sources builtSources() {
  const std::string root = kLiveSourceRoot;
  return {root + "/content", root + "/shaders"};
}

const char* kindName(Kind kind) {
  static const char* const kNames[kKindCount] = {"keys", "scenes", "text", "score", "shaders"};
  return kNames[static_cast<int>(kind)];
}

// --- watching ----------------------------------------------------------------------

namespace {

void listGlsl(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      listGlsl(path, out);
    else if (name.size() > 5 && name.compare(name.size() - 5, 5, ".glsl") == 0)
      out.push_back(path);
  }
}

}  // namespace

Watcher::Watcher(const Sources& sources) : sources_(sources) {
  for (int k = 0; k < kKindCount; ++k) {
    list(static_cast<Kind>(k));
    changed(static_cast<Kind>(k));
  }
}

void Watcher::list(Kind kind) {
  std::vector<std::string>& f = files_[static_cast<int>(kind)];
  f.clear();
  const std::string& c = sources_.content;
  switch (kind) {
    case Kind::Keys: f = {c + "/keys.cpp"}; break;
    case Kind::Scenes: f = {c + "/show_record.h"}; break;
    case Kind::Text: f = {c + "/font_text.cpp"}; break;
    case Kind::Score:
      f = {c + "/composition.cpp", c + "/composition.h", c + "/score_format.h", c + "/instruments.h"};
      break;
    case Kind::Shaders: listGlsl(sources_.shaders, f); break;
  }
}

bool Watcher::changed(Kind kind, double* newest) {
  const int k = static_cast<int>(kind);
  std::vector<Stamp> now(files_[k].size());
  double latest = 0.0;
  for (size_t i = 0; i < files_[k].size(); ++i) {
    struct stat st;
    if (stat(files_[k][i].c_str(), &st) != 0) continue;  // missing: stamp -1, a change when it returns
    now[i].mtimeNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    now[i].size = st.st_size;
    latest = std::max(latest, double(st.st_mtim.tv_sec) + 1e-9 * double(st.st_mtim.tv_nsec));
  }
  const bool first = stamps_[k].empty() && !files_[k].empty();
  bool differs = now.size() != stamps_[k].size();
  for (size_t i = 0; !differs && i < now.size(); ++i)
    differs = now[i].mtimeNs != stamps_[k][i].mtimeNs || now[i].size != stamps_[k][i].size;
  stamps_[k] = std::move(now);
  if (differs && kind == Kind::Shaders && !first) {
    // A file may have been added or removed: list again, stamp the new list.
    list(kind);
    std::vector<Stamp> again(files_[k].size());
    for (size_t i = 0; i < files_[k].size(); ++i) {
      struct stat st;
      if (stat(files_[k][i].c_str(), &st) != 0) continue;
      again[i].mtimeNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
      again[i].size = st.st_size;
    }
    stamps_[k] = std::move(again);
  }
  if (newest) *newest = latest;
  return differs && !first;
}

// --- reading sources ------------------------------------------------------------------

namespace {

int lineAt(const std::string& text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::string at(const std::string& file, int line, const std::string& reason) {
  return file + ":" + std::to_string(line) + ": " + reason;
}

// The raw string that follows `name` in a C++ source: its text, and the
// file line its first line is on. False when there is none.
bool rawString(const std::string& source, const char* name, std::string& text, int& firstLine, std::string& why) {
  const size_t decl = source.find(name);
  if (decl == std::string::npos) return why = std::string("no ") + name + " in the file", false;
  const size_t open = source.find("R\"(", decl);
  if (open == std::string::npos) return why = std::string("no raw string after ") + name, false;
  const size_t begin = open + 3;
  const size_t end = source.find(")\"", begin);
  if (end == std::string::npos) return why = "the raw string is not closed", false;
  text.assign(source, begin, end - begin);
  firstLine = lineAt(source, begin);
  return true;
}

// --- keys ----------------------------------------------------------------------------

// The tables the player reads while live authoring: the built ones at
// first, with the keys and text replaced as they are reloaded.
struct LiveTables {
  ShowTables tables{};
  std::unique_ptr<keys::PackedShow> packed;  // the keys in use, when reloaded
  SceneTracks sceneTracks[showrecord::kSceneCount] = {};
  int32_t scenePassLists[showrecord::kSceneCount] = {};
  int32_t textWords[kTextWords] = {};
  std::vector<std::string> sceneNames;  // as reloaded; empty: the record's
  bool started = false;
};
LiveTables live;

void begin() {
  if (live.started) return;
  live.tables = player::tables();
  live.started = true;
}

const char* trackName(int32_t slot) {
  switch (slot) {
    case kStrCameraPosition: return "position";
    case kStrCameraRotation: return "rotation";
    case kStrFieldOfView: return "fov";
  }
  return player::tables().strings[slot];
}

const char* kindOfList(int32_t offset) {
  switch (offset) {
    case kRingList: return "ring";
    case kTunnelList: return "tunnel";
    case kCityList: return "city";
  }
  return "?";
}

// The text line (1-based) of scene `scene`'s `scene` line and of the first
// line after it that begins with `track` (0: not found).
int sceneLine(const std::string& text, int scene) {
  const std::string head = "scene " + std::to_string(scene);
  size_t pos = 0;
  int line = 1;
  while (pos < text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    const size_t first = text.find_first_not_of(" \t", pos);
    if (first < end && text.compare(first, head.size(), head) == 0 &&
        (first + head.size() == end || text[first + head.size()] == ' ' || text[first + head.size()] == '\t'))
      return line;
    pos = end + 1;
    ++line;
  }
  return 0;
}

int trackLine(const std::string& text, int scene, const char* name) {
  const int from = sceneLine(text, scene);
  if (from == 0) return 0;
  std::istringstream in(text);
  std::string row;
  for (int line = 1; std::getline(in, row); ++line) {
    if (line <= from) continue;
    std::istringstream words(row);
    std::string first;
    words >> first;
    if (first == "scene") return 0;
    if (first == name) return line;
  }
  return 0;
}

// The first shape of the packed keys that differs from `in`, as a reason,
// with the authored line it concerns; "" when they agree.
std::string shapeChange(const keys::PackedShow& p, const ShowTables& in, const std::string& text, int& line) {
  line = 1;
  if (p.sceneCount != showrecord::kSceneCount)
    return std::to_string(p.sceneCount) + " scenes where the show has " + std::to_string(showrecord::kSceneCount);
  for (int s = 0; s < showrecord::kSceneCount; ++s) {
    line = std::max(1, sceneLine(text, s));
    const int have = in.sceneTracks[s].count;
    if (p.sceneTrackCount[s] != have)
      return "scene " + std::to_string(s) + " has " + std::to_string(p.sceneTrackCount[s]) +
             " tracks where the show has " + std::to_string(have);
    if (p.scenePassList[s] != in.scenePassLists[s])
      return "scene " + std::to_string(s) + " is a " + kindOfList(p.scenePassList[s]) + " scene where the show has " +
             kindOfList(in.scenePassLists[s]);
    for (int t = 0; t < have; ++t) {
      const Track& now = in.tracks[in.sceneTracks[s].firstInt / kIntsPerTrack + t];
      const Track& got = p.tracks[p.sceneFirstTrack[s] + t];
      const std::string where = "scene " + std::to_string(s) + " track " + std::to_string(t) + " ";
      if (got.uniformSlot != now.uniformSlot) {
        line = std::max(line, trackLine(text, s, trackName(got.uniformSlot)));
        return where + "is " + trackName(got.uniformSlot) + " where the show has " + trackName(now.uniformSlot);
      }
      for (int c = 0; c < now.componentCount; ++c)
        if (got.keys[2 * c + 1] != now.keys[2 * c + 1]) {
          line = std::max(line, trackLine(text, s, trackName(got.uniformSlot)));
          return where + "(" + trackName(got.uniformSlot) + ") component " + std::to_string(c) + " has " +
                 std::to_string(got.keys[2 * c + 1]) + " keys where the show has " + std::to_string(now.keys[2 * c + 1]);
        }
    }
  }
  return "";
}

}  // namespace

Outcome reloadKeys(const std::string& file) {
  begin();
  std::string source, text, why;
  int firstLine = 0;
  if (!shader_compact::readFile(file, source)) return {false, file + ": cannot read the file"};
  if (!rawString(source, "kAuthoredKeys[]", text, firstLine, why)) return {false, at(file, 1, why)};
  auto packed = std::make_unique<keys::PackedShow>(keys::packShow(text.c_str()));
  if (packed->error) return {false, at(file, firstLine + packed->errorLine - 1, packed->error)};
  int line = 0;
  const std::string change = shapeChange(*packed, live.tables, text, line);
  if (!change.empty()) return {false, at(file, firstLine + line - 1, change)};

  keys::PackedShow& p = *packed;
  for (int s = 0; s < showrecord::kSceneCount; ++s) {
    live.sceneTracks[s] = {p.sceneFirstTrack[s] * kIntsPerTrack, p.sceneTrackCount[s]};
    live.scenePassLists[s] = p.scenePassList[s];
  }
  live.tables.sceneTracks = live.sceneTracks;
  live.tables.scenePassLists = live.scenePassLists;
  live.tables.tracks = p.tracks;
  live.tables.keys = p.keys;
  live.packed = std::move(packed);
  player::useTables(live.tables);
  std::string message = std::to_string(p.authoredKeyCount) + " keys (" + std::to_string(p.keyCount) + " stored)";
  if (p.changedCount > 0)
    message += "; " + std::to_string(p.changedCount) + " rounded to 7 bits, the first at " +
               at(file, firstLine + p.changed[0].line - 1, "");
  if (message.size() >= 2 && message.compare(message.size() - 2, 2, ": ") == 0) message.resize(message.size() - 2);
  return {true, message};
}

// --- text --------------------------------------------------------------------------

namespace {

// The string literals of the braced initialiser after `name`, each with its
// file line. Only plain literals with \" and \\ escapes are read.
bool literalsAfter(const std::string& source, const char* name, std::vector<std::string>& out,
                   std::vector<int>& lines, int& declLine, std::string& why) {
  const size_t decl = source.find(name);
  if (decl == std::string::npos) return why = std::string("no ") + name + " in the file", false;
  declLine = lineAt(source, decl);
  size_t pos = source.find('=', decl);
  if (pos == std::string::npos || (pos = source.find('{', pos)) == std::string::npos)
    return why = std::string("no initialiser after ") + name, false;
  int depth = 0;
  int line = lineAt(source, pos);
  for (; pos < source.size(); ++pos) {
    const char c = source[pos];
    if (c == '\n') ++line;
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return true;
    if (c == '/' && pos + 1 < source.size() && source[pos + 1] == '/') {
      pos = source.find('\n', pos) - 1;
      continue;
    }
    if (c != '"') continue;
    std::string literal;
    const int at = line;
    for (++pos; pos < source.size() && source[pos] != '"'; ++pos) {
      if (source[pos] == '\n') return why = "a string literal runs past the end of its line", lines.push_back(at), false;
      if (source[pos] == '\\' && pos + 1 < source.size()) ++pos;
      literal += source[pos];
    }
    out.push_back(literal);
    lines.push_back(at);
  }
  return why = std::string("the initialiser of ") + name + " is not closed", false;
}

const char* packReason(fonttext::PackResult::Status status) {
  switch (status) {
    case fonttext::PackResult::lineTooLong: return "a page line is longer than 8 characters";
    case fonttext::PackResult::unknownCharacter: return "a character the font does not have";
    default: return "the text does not pack";
  }
}

}  // namespace

namespace {
constexpr int kTextTarget = showgraph::Tables::passes[showgraph::Tables::pass("text pages")].targetPlus1 - 1;
static_assert(kTextTarget >= 0 && showgraph::Tables::targets[kTextTarget].precalculated,
              "the text pages are drawn once, into a render target");
}  // namespace

int textTarget() { return kTextTarget; }

Outcome reloadText(const std::string& file) {
  begin();
  std::string source, why;
  if (!shader_compact::readFile(file, source)) return {false, file + ": cannot read the file"};
  std::vector<std::string> literals;
  std::vector<int> lines;
  int declLine = 1;
  if (!literalsAfter(source, "Pages[kPages][kRows]", literals, lines, declLine, why))
    return {false, at(file, lines.empty() ? declLine : lines.back(), why)};
  constexpr int kLines = fonttext::kPages * fonttext::kRows;
  if (literals.size() != kLines)
    return {false, at(file, declLine,
                      std::to_string(literals.size()) + " page lines where the show has " + std::to_string(kLines) +
                          " (4 pages of 10)")};
  const char* pages[fonttext::kPages][fonttext::kRows];
  for (int i = 0; i < kLines; ++i) pages[i / fonttext::kRows][i % fonttext::kRows] = literals[i].c_str();
  int32_t grid[kTextWords] = {};
  const fonttext::PackResult r = fonttext::packText(pages, fonttext::kPages, fonttext::Glyphs, fonttext::kGlyphCount, grid);
  if (!r.good()) return {false, at(file, lines[r.index], packReason(r.status))};
  std::copy(std::begin(grid), std::end(grid), live.textWords);
  live.tables.textWords = live.textWords;
  player::useTables(live.tables);
  int filled = 0;
  for (int32_t g : grid) filled += g != fonttext::kEmptyCell;
  return {true, std::to_string(filled) + " characters on " + std::to_string(fonttext::kPages) + " pages"};
}

// --- shaders -------------------------------------------------------------------------

namespace {

// The texts the running programs were built from (empty: the built-in ones).
std::vector<std::string> runningTexts;

}  // namespace

Outcome reloadShaders(const std::string& dir) {
  const auto start = std::chrono::steady_clock::now();
  const int stringCount = player::tables().stringCount;
  std::vector<std::string> texts(static_cast<size_t>(stringCount));
  std::vector<const char*> table(static_cast<size_t>(stringCount));
  for (int i = 0; i < stringCount; ++i) {
    table[i] = player::tables().strings[i];
    const shader_compact::EmbeddedFile* file = app::shaderFileForString(i);
    if (!file) continue;
    std::string error;
    if (!shader_compact::storedText(dir, file->path, texts[i], error))
      return {false, dir + "/" + file->path + ": " + error + "; the programs stay as they were"};
    table[i] = texts[i].c_str();
  }
  if (runningTexts.empty())
    for (int i = 0; i < stringCount; ++i) runningTexts.push_back(player::tables().strings[i]);
  std::vector<const char*> previous(static_cast<size_t>(stringCount));
  for (int i = 0; i < stringCount; ++i) previous[i] = runningTexts[i].c_str();
  const std::vector<programs::BuildFailure> failures = app::rebuildPrograms(table.data(), previous.data());
  if (!failures.empty()) {
    std::string message = "shader rebuild failed; the previous programs stay";
    for (const programs::BuildFailure& f : failures)
      message += "\nprogram " + std::to_string(f.program) + " does not build:\n" + f.log;
    return {false, message};
  }
  for (int i = 0; i < stringCount; ++i) runningTexts[i] = table[i];
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.0f", ms);
  return {true, "rebuilt " + std::to_string(player::tables().programCount) + " programs from " + dir + " in " + took +
                    " ms"};
}

Outcome reloadSceneNames(const std::string& file) {
  std::string source, why;
  if (!shader_compact::readFile(file, source)) return {false, file + ": cannot read the file"};
  std::vector<std::string> names;
  std::vector<int> lines;
  int declLine = 1;
  if (!literalsAfter(source, "kScenes[] =", names, lines, declLine, why))
    return {false, at(file, lines.empty() ? declLine : lines.back(), why)};
  if (names.size() != size_t(showrecord::kSceneCount))
    return {false, at(file, declLine,
                      std::to_string(names.size()) + " scene names where the show has " +
                          std::to_string(showrecord::kSceneCount) + " scenes")};
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].empty()) return {false, at(file, lines[i], "scene " + std::to_string(i) + " has no name")};
  live.sceneNames = std::move(names);
  return {true, std::to_string(showrecord::kSceneCount) + " scene names"};
}

std::string sceneName(int scene) {
  if (scene < 0 || scene >= showrecord::kSceneCount) return "";
  if (!live.sceneNames.empty()) return live.sceneNames[size_t(scene)];
  return showrecord::kScenes[scene].name;
}

}  // namespace app::live
