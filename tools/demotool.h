// demotool.h: the developer tool's command registry and shared helpers.
//
// Each subcommand lives in tools/cmd_<name>.cpp and registers itself:
//   static const demotool::Command reg{"name", "usage line", &run};
// where run(argc, argv) gets argv[0] = the subcommand name. Contract: exit 0 on
// success; on failure a one-line reason on stderr and a non-zero code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace demotool {

using RunFn = int (*)(int argc, char** argv);

struct Command {
  Command(const char* name, const char* usage, RunFn run);
  const char* name;
  const char* usage;
  RunFn run;
};

// Options of the form --key value and --flag, after the subcommand name.
class Options {
 public:
  // `flags` lists the options that take no value; any other --key takes one.
  Options(int argc, char** argv, std::vector<std::string> flags = {});
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  bool has(const std::string& key) const;
  std::string get(const std::string& key, const std::string& fallback = "") const;
  double number(const std::string& key, double fallback) const;  // sets error on a malformed number
  long integer(const std::string& key, long fallback) const;
  // "WxH"; returns false (and sets error) when malformed or not positive.
  bool size(const std::string& key, int& width, int& height) const;
  const std::vector<std::string>& positional() const { return positional_; }
  // Fails on any option not in `known` (a one-line message in error()).
  bool onlyKnown(const std::vector<std::string>& known);

 private:
  std::vector<std::pair<std::string, std::string>> values_;
  std::vector<std::string> positional_;
  mutable std::string error_;
};

// Prints "demotool: <message>" on stderr and returns 1 (for `return fail(...)`).
int fail(const std::string& message);

// Writes 8-bit grey (1 channel), RGB (3) or RGBA (4) rows, top row first. Returns false with a message.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error = nullptr);

// Every registered subcommand, in registration order.
const std::vector<const Command*>& commands();

// Opens the headless GL context at the given size (once per process).
void openGl(int width, int height);

}  // namespace demotool
