// program_rebuild.h: building the programs again from new fragment texts
// (the dev-mode reload; not part of the shipped exe).
#pragma once
#include <string>
#include <vector>

namespace programs {

struct BuildFailure {
  int program;
  std::string log;  // the GL's program info log
};

// Builds every program from `strings` (one text for each entry of the
// StringTable). All or nothing: when every program links they become the
// programs and the old ones are deleted; otherwise the new ones are deleted,
// the old ones stay, and the failures are returned with their logs.
std::vector<BuildFailure> rebuildPrograms(const char* const* strings);

}  // namespace programs
