// live_song.cpp: the score reload. The score is constexpr C++ that the
// compiler evaluates, so the reload compiles the score sources as the build
// does (the same compiler and language flags, baked into live_config.h) into
// a shared library holding the packed streams, loads it, copies the song data
// out, checks the lanes' shapes and renders the new song on the song threads.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "app/live.h"
#include "app/process.h"
#include "app/song.h"
#include "content/composition.h"
#include "content/score_format.h"
#include "live_config.h"
#include "synth/sha256.h"
#include "synth/threads.h"

namespace app::live {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A song the synthesizer can read, owned here.
struct OwnedSong {
  std::vector<synth::Instrument> instruments;
  std::vector<uint8_t> pitchLists, palettes, timing;
  std::vector<int8_t> notes;
  std::vector<int> laneInstrument, laneNotes;
  synth::SongData data() const {
    return {instruments.data(), pitchLists.data(), palettes.data(), timing.data(), notes.data()};
  }
};

// The lanes of the song built into this program: the shapes a reload keeps.
void builtLanes(std::vector<int>& instrument, std::vector<int>& notes) {
  const score::Score built = score::composedScore();
  for (const score::Lane& lane : built.lanes) {
    int n = 0;
    for (const score::Event& e : lane.events) n += e.entry >= 1;
    instrument.push_back(lane.instrument);
    notes.push_back(n);
  }
}

struct Job {
  Sources sources;
  std::atomic<int> stage{static_cast<int>(SongStage::Idle)};
  std::atomic<float> share{0.0f};
  synth::WorkerThread* thread = nullptr;
  Outcome outcome;
  std::unique_ptr<OwnedSong> song;  // the song rendered (or being rendered)
};

Job job;
std::unique_ptr<OwnedSong> current;  // the song in OutputBuffer, once reloaded
std::vector<int> goodInstrument, goodNotes;  // the lanes of the last good song

// Runs argv with stdout and stderr into `log`; 0 when it exits with code 0.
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
bool buildSong(const Sources& sources, OwnedSong& song, std::string& why, double& compileSeconds) {
  const auto start = Clock::now();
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
           "          nullptr, 0, 0, {}, {}};\n"
           "  const score::SongStores& s = score::songStores();\n"
           "  out->palettes = s.palettes; out->paletteBytes = s.paletteBytes;\n"
           "  out->timing = s.timing; out->timingBytes = s.timingBytes;\n"
           "  out->notes = s.notes; out->noteBytes = s.noteBytes;\n"
           "  const score::Score score = score::composedScore();\n"
           "  for (const score::Lane& lane : score.lanes) {\n"
           "    if (out->laneCount == app::live::kMaxLanes) break;\n"
           "    int n = 0;\n"
           "    for (const score::Event& e : lane.events) n += e.entry >= 1;\n"
           "    out->laneInstrument[out->laneCount] = lane.instrument;\n"
           "    out->laneNotes[out->laneCount++] = n;\n"
           "  }\n"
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
  compileSeconds = secondsSince(start);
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
  song.instruments.assign(e.instruments, e.instruments + synth::kInstrumentCount);
  song.pitchLists.assign(e.pitchLists, e.pitchLists + e.pitchListBytes);
  song.palettes.assign(e.palettes, e.palettes + e.paletteBytes);
  song.timing.assign(e.timing, e.timing + e.timingBytes);
  song.notes.assign(e.notes, e.notes + e.noteBytes);
  song.laneInstrument.assign(e.laneInstrument, e.laneInstrument + e.laneCount);
  song.laneNotes.assign(e.laneNotes, e.laneNotes + e.laneCount);
  dlclose(handle);
  unlink(library.c_str());
  return true;
}

// The first lane whose shape differs from the last good song's, as a reason.
std::string laneChange(const OwnedSong& song) {
  if (song.laneNotes.size() != goodNotes.size())
    return std::to_string(song.laneNotes.size()) + " lanes where the song has " + std::to_string(goodNotes.size());
  for (size_t l = 0; l < goodNotes.size(); ++l)
    if (song.laneNotes[l] != goodNotes[l] || song.laneInstrument[l] != goodInstrument[l])
      return "lane " + std::to_string(l) + " (instrument " + std::to_string(song.laneInstrument[l]) + ") has " +
             std::to_string(song.laneNotes[l]) + " notes where the song has " + std::to_string(goodNotes[l]);
  return "";
}

void observe(synth::SongPhase phase, float fraction, void*) {
  job.share.store(synth::songRenderShare(phase, fraction));
}

void work(void*) {
  auto song = std::make_unique<OwnedSong>();
  std::string why;
  double compileSeconds = 0;
  if (goodNotes.empty()) builtLanes(goodInstrument, goodNotes);
  if (!buildSong(job.sources, *song, why, compileSeconds)) {
    job.outcome = {false, why};
    job.stage.store(static_cast<int>(SongStage::Failed));
    return;
  }
  const std::string change = laneChange(*song);
  if (!change.empty()) {
    job.outcome = {false, job.sources.content + "/composition.cpp: " + change};
    job.stage.store(static_cast<int>(SongStage::Failed));
    return;
  }
  job.stage.store(static_cast<int>(SongStage::Rendering));
  const auto start = Clock::now();
  synth::loadSong(song->data());
  synth::resetSynth();
  SongPart whole;
  renderSong({.observer = &observe}, whole);
  const double renderSeconds = secondsSince(start);
  char times[96];
  std::snprintf(times, sizeof times, " (compiled in %.1f s, rendered in %.1f s)", compileSeconds, renderSeconds);
  job.outcome = {true, "sha256 " + songDigest() + times};
  goodInstrument = song->laneInstrument;
  goodNotes = song->laneNotes;
  job.song = std::move(song);
  job.stage.store(static_cast<int>(SongStage::Ready));
}

}  // namespace

bool startSongReload(const Sources& sources) {
  if (job.stage.load() != static_cast<int>(SongStage::Idle)) return false;
  job.sources = sources;
  job.share.store(0.0f);
  job.outcome = {};
  job.stage.store(static_cast<int>(SongStage::Compiling));
  job.thread = synth::startWorkerThread(&work, nullptr);
  if (!job.thread) work(nullptr);  // no thread to spare: here, blocking
  return true;
}

SongProgress songProgress() {
  return {static_cast<SongStage>(job.stage.load()), job.share.load()};
}

Outcome finishSongReload() {
  const SongStage stage = static_cast<SongStage>(job.stage.load());
  if (stage != SongStage::Ready && stage != SongStage::Failed) return {false, "no song reload has finished"};
  if (job.thread) synth::joinWorkerThread(job.thread);
  job.thread = nullptr;
  if (stage == SongStage::Ready) current = std::move(job.song);
  job.song.reset();
  job.stage.store(static_cast<int>(SongStage::Idle));
  return job.outcome;
}

std::string songDigest() { return synth::sha256Hex(synth::OutputBuffer, synth::kSongBytes); }

}  // namespace app::live
