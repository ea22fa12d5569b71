// live_song.cpp: the score reload. The score is constexpr C++ that the
// compiler evaluates, so the reload compiles the score sources as the build
// does (the same compiler and language flags, baked into live_config.h) into
// a shared library holding the packed streams, loads it and copies the song
// data out; the reload's own thread then checks the song and renders it
// (app/song_reload.h).
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/live.h"
#include "app/process.h"
#include "app/song_reload.h"
#include "content/content.h"
#include "content/song_size.h"
#include "live_config.h"
#include "synth/sha256.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace app::live {

namespace {

// The second render object: a reloaded song renders into whichever of it
// and app::songRender() does not play.
content::SongRenderObject SpareSong;

// The reload of the song built into this program, made on first use and
// never destroyed: the program may end while a reload is under way.
SongReload& reload() {
  static SongReload* const instance = new SongReload(songRender(), SpareSong, content::kSongFrames);
  return *instance;
}

// Runs argv with stdout and stderr into `log`; 0 when it exits with code
// 0, -1 if it could not start.
int run(const std::vector<std::string>& args, const std::string& log) {
  ChildProcess::Launch launch;
  launch.argv = args;
  launch.outputFile = log;
  ChildProcess compiler;
  if (!compiler.start(launch, nullptr)) return -1;
  return compiler.finish(nullptr) ? 0 : 1;
}

// The compiler's first error as "file:line: message", the build folder's
// link to the content folder replaced by the content folder itself.
std::string firstError(const std::string& log, const std::string& link, const std::string& content) {
  std::ifstream in(log);
  std::string line, first;
  while (std::getline(in, line)) {
    if (line.find(": error: ") == std::string::npos && line.find(": fatal error: ") == std::string::npos) continue;
    first = line;
    break;
  }
  if (first.empty()) return "";
  if (first.compare(0, link.size(), link) == 0) first = content + first.substr(link.size());
  // "file:line:column: error: text" -> "file:line: text"
  const size_t e = first.find(": error: ") != std::string::npos ? first.find(": error: ") : first.find(": fatal error: ");
  std::string place = first.substr(0, e), text = first.substr(first.find("error: ", e) + 7);
  const size_t lastColon = place.rfind(':');
  if (lastColon != std::string::npos && place.find(':') != lastColon) place.resize(lastColon);
  return place + ": " + text;
}

// Compiles and loads the score library; fills `song` or gives the reason.
bool buildSong(const Sources& sources, OwnedSong& song, std::string& why) {
  static std::string dir;  // one folder per run, reused by every reload
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/demo-live-XXXXXX";
    if (!mkdtemp(pattern.data())) return why = "cannot make a temporary folder in " + pattern, false;
    dir = pattern;
  }
  // The score's includes name "content/...": a link named content/ to the
  // watched folder comes first on the include path, the source tree after it.
  const std::string link = dir + "/content";
  unlink(link.c_str());
  char real[4096];
  if (!realpath(sources.content.c_str(), real)) return why = sources.content + ": no such folder", false;
  if (symlink(real, link.c_str()) != 0) return why = "cannot link the content folder", false;
  const std::string entry = dir + "/score_library.cpp";
  {
    std::ofstream out(entry);
    out << "// The score library of the developer mode's live authoring (written by app/live_song.cpp).\n"
           "#include \"content/composition.cpp\"\n"
           "#include \"app/live.h\"\n"
           "extern \"C\" __attribute__((visibility(\"default\"))) void "
        << kSongExportSymbol
        << "(app::live::SongExport* out) {\n"
           "  *out = {synth::InstrumentTable, synth::PitchLists, sizeof synth::PitchLists, nullptr, 0, nullptr, 0,\n"
           "          nullptr, 0};\n"
           "  const score::SongStores& s = score::songStores();\n"
           "  out->palettes = s.palettes; out->paletteBytes = s.paletteBytes;\n"
           "  out->timing = s.timing; out->timingBytes = s.timingBytes;\n"
           "  out->notes = s.notes; out->noteBytes = s.noteBytes;\n"
           "}\n";
  }
  static int serial = 0;
  const std::string library = dir + "/score" + std::to_string(++serial) + ".so";
  const std::string log = dir + "/compile.log";
  std::vector<std::string> args = {kLiveCompiler};
  for (const char* flag : kLiveFlags) args.push_back(flag);
  args.insert(args.end(), {"-I" + dir, "-I" + std::string(kLiveSourceRoot), "-fPIC", "-shared", "-fvisibility=hidden",
                           "-Wl,-Bsymbolic", "-o", library, entry});
  const int status = run(args, log);
  unlink(entry.c_str());
  if (status != 0) {
    const std::string error = firstError(log, link, real);
    why = (error.empty() ? "the score does not compile" : error) + " (compiler log: " + log + ")";
    return false;
  }
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return why = std::string("cannot load the score library: ") + dlerror(), false;
  const auto get = reinterpret_cast<void (*)(SongExport*)>(dlsym(handle, kSongExportSymbol));
  if (!get) {
    dlclose(handle);
    return why = "the score library has no song", false;
  }
  SongExport e{};
  get(&e);
  song.instruments.assign(e.instruments, e.instruments + content::kInstrumentCount);
  song.pitchLists.assign(e.pitchLists, e.pitchLists + e.pitchListBytes);
  song.palettes.assign(e.palettes, e.palettes + e.paletteBytes);
  song.timing.assign(e.timing, e.timing + e.timingBytes);
  song.notes.assign(e.notes, e.notes + e.noteBytes);
  dlclose(handle);
  unlink(library.c_str());
  return true;
}

}  // namespace

bool startSongReload(const Sources& sources) {
  const auto build = [sources](OwnedSong& song, std::string& why) { return buildSong(sources, song, why); };
  return reload().start(build, sources.content + "/composition.cpp");
}

SongProgress songProgress() { return reload().progress(); }

Outcome finishSongReload() { return reload().finish(); }

const int16_t* playingSong() { return reload().playing().output; }

std::string songDigest() { return synth::sha256Hex(playingSong(), content::kSongBytes); }

}  // namespace app::live
