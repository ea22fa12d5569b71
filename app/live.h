// live.h: live authoring for the developer mode: the show's authored sources
// are watched while it plays, and a saved change is put into the running show.
//
//   keys     content/keys.cpp: the raw string of authored keys is read out of
//            the file and packed by keys::packShow, the packer the build runs
//            at compile time.
//   scenes   content/show_record.h: the scenes' names (their annotations in
//            the show record), read out of the kScenes rows.
//   text     content/font_text.cpp: the pages' string literals are read out
//            of the Pages initialiser and packed by fonttext::packText.
//   score    content/composition.cpp with instruments.h, score_format.h and
//            composition.h: compiled by the build's compiler into a small
//            shared library (the score is constexpr C++, evaluated by the
//            compiler), loaded, and the new song rendered in the background.
//   shaders  every .glsl file under the shaders folder: the programs are
//            built again from the files (reloadShaders).
//
// Keys, text and shaders reload on the calling thread (keys and text in a few
// milliseconds) and install new tables or programs into the player. A reload that fails leaves everything
// as it was and says why in one line: "file:line: reason". The shapes the
// show fixes are checked against the tables in use: scene and track counts,
// each scene's kind, each track's uniform and components and each
// component's key count; for the score, each lane's note count.
//
// These calls live in app_dev (Linux developer builds only).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/synth.h"

namespace app::live {

// The watched sources.
struct Sources {
  std::string content;  // the folder holding keys.cpp, font_text.cpp, composition.cpp, ...
  std::string shaders;  // the folder holding common/, image/ and scenes/
};

// The source tree this program was built from (its content/ and shaders/).
Sources builtSources();

enum class Kind { Keys, Scenes, Text, Score, Shaders };
constexpr int kKindCount = 5;
const char* kindName(Kind kind);  // "keys", "scenes", "text", "score", "shaders"

// Polls the modification times and sizes of the watched files; a call costs
// one stat per file (about 60). The shader folder is listed again on each
// call to changed(Kind::Shaders) that reports a change, so new files count.
class Watcher {
 public:
  explicit Watcher(const Sources& sources);
  // The kinds whose files changed since the previous call (first call: none),
  // and the newest modification time among them (seconds since the epoch).
  bool changed(Kind kind, double* newest = nullptr);
  const std::vector<std::string>& files(Kind kind) const { return files_[static_cast<int>(kind)]; }

 private:
  struct Stamp {
    int64_t mtimeNs = -1;
    int64_t size = -1;
  };
  void list(Kind kind);
  Sources sources_;
  std::vector<std::string> files_[kKindCount];
  std::vector<Stamp> stamps_[kKindCount];
};

// The outcome of one reload: a one-line message either way.
struct Outcome {
  bool ok = false;
  std::string message;
};

// Packs the authored keys of `file` (content/keys.cpp) and, when they pack
// without error and keep the show's shapes, makes them the tables the player
// reads. The next frame shows them; a frame drawn after a jump should restore
// the uniform history (the scenes before the current one may have changed).
Outcome reloadKeys(const std::string& file);

// Packs the text pages of `file` (content/font_text.cpp) with the show's font
// and, when they pack, makes them the text grid the player uploads. The text
// texture is drawn in the precalculation step: the caller draws it again
// (app::redrawTarget(textTarget())).
Outcome reloadText(const std::string& file);
// The text pages' render target: the one the show's text pass draws into
// (content/graph.h).
int textTarget();

// Builds the programs again from the shader files under `dir` (holding
// common/, image/ and scenes/), compacted as the build compacts them, and
// draws again the precalculated textures drawn with a program whose texts
// changed (app::rebuildPrograms). All or nothing: when a file is missing or a
// program fails to compile or link, the running programs stay. The message
// is one line, "rebuilt N programs from DIR in T ms" or the reason; on a
// build failure each failed program's GL log follows it, a line
// "program K does not build:" and the log.
Outcome reloadShaders(const std::string& dir);

// Reads the scenes' names out of the kScenes rows of `file`
// (content/show_record.h): one string literal per row, the name. The other
// columns (start, world, ...) are facts the show fixes and stay as built.
Outcome reloadSceneNames(const std::string& file);

// The scene's name: as last reloaded, else as the show record was built.
std::string sceneName(int scene);

// --- the score -------------------------------------------------------------------

// What the score library hands over (the library and this program are built
// by the same compiler from this header).
struct SongExport {
  const synth::Instrument* instruments;  // kInstrumentCount records
  const uint8_t* pitchLists;
  size_t pitchListBytes;
  const uint8_t* palettes;
  size_t paletteBytes;
  const uint8_t* timing;
  size_t timingBytes;
  const int8_t* notes;
  size_t noteBytes;
};
// The name of the function the score library exports: void(SongExport*).
constexpr const char* kSongExportSymbol = "demo_live_song";

enum class SongStage { Idle, Compiling, Rendering, Ready, Failed };

struct SongProgress {
  SongStage stage = SongStage::Idle;
  float share = 0.0f;  // of the render, 0 to 1
};

// Starts building and rendering the song from the score sources in the
// background (on the reload's own thread, which leads the render and starts
// and joins its workers; app/song_reload.h). A song past the render's fixed
// limits or whose lanes change their note counts is refused before it
// renders. The new song renders into a second render object: the playing
// song's samples stay as they are. False when a reload is running already.
bool startSongReload(const Sources& sources);

// Where the reload stands; safe to call every frame.
SongProgress songProgress();

// Once the stage is Ready or Failed: the outcome (on success with the song's
// sha256 and the times of the compile and the render); the reload is then
// over and another may start. On Ready, playingSong() holds the new song,
// which the player switches to; on Failed nothing was touched.
Outcome finishSongReload();

// The samples of the song to play (kSongBytes): at first the output of
// app::songRender(), after each reload the other render object's.
const int16_t* playingSong();

// The sha256 of playingSong().
std::string songDigest();

}  // namespace app::live
