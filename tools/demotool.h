// demotool.h: the developer tool's command registry and shared helpers.
//
// Each subcommand lives in tools/cmd_<name>.cpp and registers itself:
//   static const demotool::Command reg{"name", "usage line", &run};
// where run(argc, argv) gets argv[0] = the subcommand name. Contract: exit 0 on
// success; on failure a one-line reason on stderr and a non-zero code.
#pragma once
#include <cstdint>
#include <cstdio>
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
  // "WxH" (platform/size_text.h); returns false (and sets error) when malformed or out of range.
  bool size(const std::string& key, int& width, int& height) const;
  const std::vector<std::string>& positional() const { return positional_; }
  // Fails on any option not in `known` (a one-line message in error()).
  bool onlyKnown(const std::vector<std::string>& known);

 private:
  template <typename T, typename Parse>
  T parsed(const std::string& key, T fallback, const char* kind, Parse parse) const;
  std::vector<std::pair<std::string, std::string>> values_;
  std::vector<std::string> positional_;
  mutable std::string error_;
};

// Prints "demotool: <message>" on stderr and returns 1 (for `return fail(...)`).
int fail(const std::string& message);

// A number as the commands' messages write it (%g: 12, 22.5).
std::string shortNumber(double value);

// Output files are written whole or not at all: into a temporary file
// beside the destination, renamed over it once complete, so that a failure
// leaves no half-written file and an existing one is replaced in one step.
//
// Checks, before the slow work, that `path` can be written: its folder exists
// and takes new files, and `path` is not a folder. False with a one-line
// message naming the problem.
bool checkOutput(const std::string& path, std::string* error);
// A new, empty temporary file beside `path` that keeps its extension (for
// programs that pick the format by it); empty with a message on failure.
std::string createBeside(const std::string& path, std::string* error);
// Renames the finished temporary file over `path` (or removes it when `ok` is
// false). False with a message when the rename fails.
bool commitOutput(const std::string& temporary, const std::string& path, bool ok, std::string* error);
// Writes `path` whole through `write`, which gets the open temporary file.
template <typename Write>
bool writeOutput(const std::string& path, Write write, std::string* error);

// Writes 8-bit grey (1 channel), RGB (3) or RGBA (4) rows, top row first. Returns false with a message.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error = nullptr);

// Every registered subcommand, in registration order.
const std::vector<const Command*>& commands();

// CPU seconds the process has used, all threads together.
double processCpuSeconds();

template <typename Write>
bool writeOutput(const std::string& path, Write write, std::string* error) {
  const std::string temporary = createBeside(path, error);
  if (temporary.empty()) return false;
  FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file && write(file);
  ok = file && std::fclose(file) == 0 && ok;
  if (!ok && error && error->empty()) *error = "cannot write " + path;
  return commitOutput(temporary, path, ok, error) && ok;
}

}  // namespace demotool
