/*
 * Entry point of the developer tool: prints usage for no command or help, otherwise loads the
 * content and runs the registered command named by argv[1], handing it argv from that name on.
 */
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "platform/option_text.h"
#include "tools/demotool.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out, "usage: demotool <command> [options]\n\ncommands:\n");
  for (const auto* c : demotool::commands()) std::fprintf(out, "  %s\n", c->usage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    usage(argc < 2 ? stderr : stdout);
    // With no command the usage goes to stderr and the exit code is 2; asking for help prints it
    // on stdout and exits 0.
    return argc < 2 ? 2 : 0;
  }
  app::loadContent();
  for (const auto* c : demotool::commands())
    if (std::strcmp(c->name, argv[1]) == 0) return c->run(argc - 1, argv + 1);
  std::fprintf(stderr, "demotool: unknown command %s (try demotool help)\n",
               optiontext::quoted(argv[1], '\'').c_str());
  return 2;
}
