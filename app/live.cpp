/*
 * Watches the show's authored sources by polling file stamps, and puts reloaded keys, text, shader
 * programs and scene names into the running show. A Watcher keeps one file list and one stamp list
 * per Kind, and reports a change only against stamps it took on an earlier call. Keys and text
 * reloads share the file-level LiveTables: it is seeded once from player::tables(), its arrays
 * replace those the reload changes, and the whole set goes back to player::useTables. Shader
 * reloads keep the texts the running programs were built from, so each rebuild can compare old and
 * new texts. Reloaded scene names are stored apart and only sceneName reads them.
 */
#include "app/live.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "app/live_text.h"
#include "app/session.h"
#include "content/font_text.h"
#include "content/graph.h"
#include "content/show_record.h"
#include "content/timeline_data.h"
#include "live_config.h"
#include "player/player.h"
#include "player/shader_compact.h"

namespace app::live {

// The root is baked in at build time, so both folders point into the tree this binary was built
// from.
Sources builtSources() {
  const std::string root = kLiveSourceRoot;
  return {root + "/content", root + "/shaders"};
}

const char* kindName(Kind kind) {
  // The order must follow the Kind enumerators, because the name is found by the kind's integer
  // value.
  static const char* const kNames[kKindCount] = {"keys", "scenes", "text", "score", "shaders"};
  return kNames[static_cast<int>(kind)];
}

// --- watching ----------------------------------------------------------------------

namespace {

// Collects .glsl paths depth-first and sorted by name, so equal folder contents always give the
// same order. Stamps are compared by index, so that order matters. Entries starting with '.'
// (including . and ..) are skipped, and a name must be longer than ".glsl" itself.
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
    // An entry that disappears between readdir and stat is left out.
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      listGlsl(path, out);
    else if (name.size() > 5 && name.compare(name.size() - 5, 5, ".glsl") == 0)
      out.push_back(path);
  }
}

}  // namespace

// Lists and stamps every kind once, so the first changed() a caller makes reports only edits made
// after construction.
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

// Stats each listed file and compares it, index by index, with the previous stamps by nanosecond
// mtime and size. A list of a different length also counts as a change. A file that cannot be
// stat'ed keeps the -1 stamp, so its removal is a change, and so is its return.
bool Watcher::changed(Kind kind, double* newest) {
  const int k = static_cast<int>(kind);
  std::vector<Stamp> now(files_[k].size());
  double latest = 0.0;
  for (size_t i = 0; i < files_[k].size(); ++i) {
    struct stat st;
    if (stat(files_[k][i].c_str(), &st) != 0) continue;  // missing: stamp -1, a change when it returns
    now[i].mtimeNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    now[i].size = st.st_size;
    // The newest time covers only files that could be stat'ed; when none could, it stays 0.
    latest = std::max(latest, double(st.st_mtim.tv_sec) + 1e-9 * double(st.st_mtim.tv_nsec));
  }
  // The very first stamping of a non-empty list is a baseline and is never reported. An empty list
  // never counts as first and always compares equal.
  const bool first = stamps_[k].empty() && !files_[k].empty();
  bool differs = now.size() != stamps_[k].size();
  for (size_t i = 0; !differs && i < now.size(); ++i)
    differs = now[i].mtimeNs != stamps_[k][i].mtimeNs || now[i].size != stamps_[k][i].size;
  stamps_[k] = std::move(now);
  // The shader folder is listed again only after a change among the files already listed, and
  // never on the first call.
  if (differs && kind == Kind::Shaders && !first) {
    // A file may have been added or removed: list again, stamp the new list.
    list(kind);
    // The new list's stamps become the baseline, so the next call compares against the files that
    // exist now rather than the old list.
    std::vector<Stamp> again(files_[k].size());
    for (size_t i = 0; i < files_[k].size(); ++i) {
      struct stat st;
      if (stat(files_[k][i].c_str(), &st) != 0) continue;
      again[i].mtimeNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
      again[i].size = st.st_size;
    }
    stamps_[k] = std::move(again);
  }
  // The newest time is taken from the list as it was before any relisting.
  if (newest) *newest = latest;
  return differs && !first;
}

// --- reading sources ------------------------------------------------------------------

namespace {

// --- keys ----------------------------------------------------------------------------

// The tables the player reads while live authoring: the built ones at
// first, with the keys and text replaced as they are reloaded.
struct LiveTables {
  // This is a copy of the player's tables whose pointers are redirected, one field at a time, into
  // the arrays below.
  ShowTables tables{};
  // Owns the arrays that tables.tracks and tables.keys point into, so it must stay alive as long
  // as those tables are in use.
  std::unique_ptr<keys::PackedShow> packed;  // the keys in use, when reloaded
  SceneTracks sceneTracks[showrecord::kSceneCount] = {};
  int32_t scenePassLists[showrecord::kSceneCount] = {};
  int32_t textWords[kTextWords] = {};
  // An empty list means sceneName falls back to the compiled show record.
  std::vector<std::string> sceneNames;  // as reloaded; empty: the record's
  bool started = false;
};
// There is one instance, so a text reload keeps earlier reloaded keys and a keys reload keeps
// earlier reloaded text.
LiveTables live;

// Copies the player's tables only on the first keys or text reload. Later reloads build on this
// copy, not on whatever the player holds.
void begin() {
  if (live.started) return;
  live.tables = player::tables();
  live.started = true;
}

}  // namespace

Outcome reloadKeys(const std::string& file) {
  begin();
  std::string source;
  if (!shader_compact::readFile(file, source)) return {false, file + ": cannot read the file"};
  // Shapes are checked against live.tables, which holds the built keys or the last keys that were
  // accepted.
  KeysReading reading = readKeys(source, file, live.tables);
  if (!reading.ok) return {false, reading.message};
  const keys::PackedShow& p = *reading.packed;
  for (int s = 0; s < showrecord::kSceneCount; ++s) {
    // firstInt is counted in ints, not tracks. For example, a scene whose first track is track 3
    // starts at 3 * kIntsPerTrack.
    live.sceneTracks[s] = {p.sceneFirstTrack[s] * kIntsPerTrack, p.sceneTrackCount[s]};
    live.scenePassLists[s] = p.scenePassList[s];
  }
  live.tables.sceneTracks = live.sceneTracks;
  live.tables.scenePassLists = live.scenePassLists;
  // These pointers go into the PackedShow object itself. Moving the unique_ptr on the next line
  // keeps that object where it is.
  live.tables.tracks = p.tracks;
  live.tables.keys = p.keys;
  live.packed = std::move(reading.packed);
  player::useTables(live.tables);
  return {true, reading.message};
}

// --- text ---------------------------------------------------------------------------

namespace {
// targetPlus1 stores the target index plus one, so a pass with no target yields -1 here, and the
// static_assert rejects that at compile time.
constexpr int kTextTarget = showgraph::Tables::passes[showgraph::Tables::pass("text pages")].targetPlus1 - 1;
static_assert(kTextTarget >= 0 && showgraph::Tables::targets[kTextTarget].precalculated,
              "the text pages are drawn once, into a render target");
}  // namespace

int textTarget() { return kTextTarget; }

// Packs the page text and copies the grid into live.textWords. The player then reads the text
// through the shared tables, alongside any reloaded keys.
Outcome reloadText(const std::string& file) {
  begin();
  std::string source;
  if (!shader_compact::readFile(file, source)) return {false, file + ": cannot read the file"};
  const TextReading reading = readText(source, file);
  if (!reading.ok) return {false, reading.message};
  std::copy(std::begin(reading.grid), std::end(reading.grid), live.textWords);
  live.tables.textWords = live.textWords;
  player::useTables(live.tables);
  return {true, reading.message};
}

// --- shaders -------------------------------------------------------------------------

namespace {

// The texts the running programs were built from (empty: the built-in ones).
std::vector<std::string> runningTexts;

}  // namespace

// Works on a table of program texts. It starts as the player's strings, and each string tied to a
// shader file is replaced by that file's stored text under dir. A missing or unreadable file stops
// the reload before anything is built.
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
    // The table points into texts, which must stay alive until rebuildPrograms has returned.
    table[i] = texts[i].c_str();
  }
  // On the first reload the running texts are the built-in strings. After that they are whatever
  // the last successful rebuild used.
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
  // Runs only after a successful build. It copies the strings, because texts and table are
  // destroyed when this function returns.
  for (int i = 0; i < stringCount; ++i) runningTexts[i] = table[i];
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  char took[32];
  // The time is rounded to whole milliseconds, so 41.6 ms is shown as "42".
  std::snprintf(took, sizeof took, "%.0f", ms);
  return {true, "rebuilt " + std::to_string(player::tables().programCount) + " programs from " + dir + " in " + took +
                    " ms"};
}

// Touches neither LiveTables nor the player. It requires exactly kSceneCount literals, none of
// them empty, and keeps the previous names if any check fails.
Outcome reloadSceneNames(const std::string& file) {
  std::string source;
  if (!shader_compact::readFile(file, source)) return {false, file + ": cannot read the file"};
  Literals read;
  // failLine points at the literal being read when the scan stopped, otherwise at the declaration.
  if (!literalsAfter(source, "kScenes[] =", read)) return {false, fileLine(file, read.failLine, read.why)};
  std::vector<std::string>& names = read.texts;
  const std::vector<int>& lines = read.lines;
  if (names.size() != size_t(showrecord::kSceneCount))
    return {false, fileLine(file, read.declLine,
                      std::to_string(names.size()) + " scene names where the show has " +
                          std::to_string(showrecord::kSceneCount) + " scenes")};
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].empty()) return {false, fileLine(file, lines[i], "scene " + std::to_string(i) + " has no name")};
  live.sceneNames = std::move(names);
  return {true, std::to_string(showrecord::kSceneCount) + " scene names"};
}

// A scene index out of range gives an empty string.
std::string sceneName(int scene) {
  if (scene < 0 || scene >= showrecord::kSceneCount) return "";
  if (!live.sceneNames.empty()) return live.sceneNames[size_t(scene)];
  return showrecord::kScenes[scene].name;
}

}  // namespace app::live
