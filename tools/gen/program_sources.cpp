// program_sources: writes each program of the show as the one text the GL is
// handed (its fragments joined in order) for the web edition's build-time
// translation to GLSL ES.
//
//   program_sources OUT_DIR
// writes OUT_DIR/program_K.frag for every program K and OUT_DIR/programs.txt,
// one line "K KEY CLAMPED" per program: KEY the text's web::sourceKey in
// hexadecimal (the web layer finds a translation by the key of the text it is
// handed), CLAMPED the samplers V[k] that the passes running the program bind
// to per-frame targets, which sample with GL_CLAMP, as "k,k,..." or "-". A
// sampler bound to a per-frame target in one pass and to a precalculated one
// (GL_REPEAT) in another fails: its translation could follow only one.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/web/source_key.h"
#include "player/player.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: program_sources OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const ShowTables& show = content::showTables();
  std::FILE* list = std::fopen((dir + "/programs.txt").c_str(), "w");
  if (!list) {
    std::perror((dir + "/programs.txt").c_str());
    return 1;
  }
  // The target of every texture: the targets' attachments, in target order.
  std::vector<int> textureTarget;
  for (int r = 0; r < show.targetCount; ++r)
    for (int j = 0; j < show.targets[r].attachments; ++j) textureTarget.push_back(r);
  // Per program and sampler: 1 bound to a per-frame target, 2 to a precalculated one.
  std::vector<std::array<int, 6>> bound(size_t(show.programCount), std::array<int, 6>{});
  for (int p = 0; p < show.passCount; ++p) {
    const PassInputs& in = show.passInputs[p];
    for (int k = 0; k < in.count; ++k) {
      const int target = textureTarget[size_t(in.pairs[k][0])];
      bound[size_t(show.passes[p].program)][size_t(k)] |= show.targets[target].precalculated ? 2 : 1;
    }
  }
  for (int k = 0; k < show.programCount; ++k) {
    const ProgramDesc& d = show.programs[k];
    std::string clamped;
    for (int v = 0; v < 6; ++v) {
      if (bound[size_t(k)][size_t(v)] == 3) {
        std::fprintf(stderr, "program %d: sampler V[%d] is bound to per-frame and precalculated targets\n", k, v);
        return 1;
      }
      if (bound[size_t(k)][size_t(v)] == 1) clamped += (clamped.empty() ? "" : ",") + std::to_string(v);
    }
    if (clamped.empty()) clamped = "-";
    std::string text;
    for (int s = 0; s < d.fragmentCount; ++s) text += show.strings[show.fragmentListEntries[d.firstSlot + s]];
    const std::string path = dir + "/program_" + std::to_string(k) + ".frag";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
      std::perror(path.c_str());
      return 1;
    }
    std::fprintf(list, "%d %016llx %s\n", k, static_cast<unsigned long long>(web::sourceKey(text.data(), text.size())),
                 clamped.c_str());
  }
  return std::fclose(list) == 0 ? 0 : 1;
}
