// program_sources: writes each program of the show as the one text the GL is
// handed (its fragments joined in order) for the web edition's build-time
// translation to GLSL ES.
//
//   program_sources OUT_DIR
// writes OUT_DIR/program_K.frag for every program K and OUT_DIR/programs.txt,
// one line "K KEY" per program, KEY the text's web::sourceKey in hexadecimal:
// the web layer finds a translation by the key of the text it is handed.
#include <cstdio>
#include <string>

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
  for (int k = 0; k < show.programCount; ++k) {
    const ProgramDesc& d = show.programs[k];
    std::string text;
    for (int s = 0; s < d.fragmentCount; ++s) text += show.strings[show.fragmentListEntries[d.firstSlot + s]];
    const std::string path = dir + "/program_" + std::to_string(k) + ".frag";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
      std::perror(path.c_str());
      return 1;
    }
    std::fprintf(list, "%d %016llx\n", k, static_cast<unsigned long long>(web::sourceKey(text.data(), text.size())));
  }
  return std::fclose(list) == 0 ? 0 : 1;
}
