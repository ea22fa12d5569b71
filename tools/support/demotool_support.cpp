/*
 * Shared plumbing for the developer tool's commands: a registry that each Command joins when
 * constructed, an option parser, error printing, and file output. Options splits argv into
 * positional arguments and key and value pairs; its typed getters record malformed values in
 * error_ and return the fallback, so a command can read all its options and then check once.
 * Output goes to a temporary file made beside the target, which commitOutput renames over the
 * target or removes. writePng encodes with libpng into such an output.
 */
#include "tools/demotool.h"

#include "platform/option_text.h"

#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>


namespace demotool {
namespace {

// A function-local static exists before any Command built during static initialisation registers,
// whatever the order of the files.
std::vector<const Command*>& registry() {
  static std::vector<const Command*> list;
  return list;
}

}  // namespace

const std::vector<const Command*>& commands() { return registry(); }

// The Command registers its own address, so it must stay alive for as long as commands() is used.
Command::Command(const char* n, const char* u, RunFn r) : name(n), usage(u), run(r) { registry().push_back(this); }

Options::Options(int argc, char** argv, std::vector<std::string> flags) {
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    // Anything not starting with "--", and a bare "--", is positional.
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
      positional_.push_back(arg);
      continue;
    }
    std::string key = arg.substr(2);
    const size_t eq = key.find('=');
    // The "--key=value" form.
    if (eq != std::string::npos) {
      values_.emplace_back(key.substr(0, eq), key.substr(eq + 1));
      continue;
    }
    bool isFlag = false;
    for (const auto& f : flags) isFlag = isFlag || f == key;
    // Known flags take no value; any other key takes the next argument even if it starts with
    // "--": "--out --fps 30" gives out = "--fps" and a positional "30".
    if (isFlag) {
      values_.emplace_back(key, "");
    } else if (k + 1 < argc) {
      values_.emplace_back(key, argv[++k]);
    } else {
      // A key that needs a value but ends the list records an error and is dropped.
      error_ = "option " + optiontext::quoted("--" + key, '\'') + " needs a value";
    }
  }
}

bool Options::has(const std::string& key) const {
  for (const auto& [k, v] : values_)
    if (k == key) return true;
  return false;
}

// The last occurrence wins: "--fps 24 --fps 30" gives "30".
std::string Options::get(const std::string& key, const std::string& fallback) const {
  std::string result = fallback;
  for (const auto& [k, v] : values_)
    if (k == key) result = v;
  return result;
}

// The option's value read whole by `parse` (strtod or strtol style), or
// `fallback` with an error when it is malformed or out of range.
template <typename T, typename Parse>
T Options::parsed(const std::string& key, T fallback, const char* kind, Parse parse) const {
  if (!has(key)) return fallback;
  const std::string text = get(key);
  char* end = nullptr;
  // errno is cleared so that a range error from this parse is not mixed up with an earlier one.
  errno = 0;
  const T v = parse(text.c_str(), &end);
  // Empty text, trailing characters such as "12px", range errors and infinities or NaN are all
  // rejected.
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(double(v))) {
    error_ = "--" + key + " expects " + kind + ", got " + optiontext::quoted(text, '\'');
    return fallback;
  }
  return v;
}

double Options::number(const std::string& key, double fallback) const {
  return parsed(key, fallback, "a number", [](const char* text, char** end) { return std::strtod(text, end); });
}

long Options::integer(const std::string& key, long fallback) const {
  return parsed(key, fallback, "an integer", [](const char* text, char** end) { return std::strtol(text, end, 10); });
}

bool Options::size(const std::string& key, int& width, int& height) const {
  // An absent option counts as success and leaves width and height as passed.
  if (!has(key)) return true;
  const std::string text = get(key);
  if (optiontext::parseSize(text, width, height)) return true;
  error_ = "--" + key + " expects WxH (for example 640x360), got " + optiontext::quoted(text, '\'');
  return false;
}

bool Options::onlyKnown(const std::vector<std::string>& known) {
  for (const auto& [k, v] : values_) {
    bool found = false;
    for (const auto& n : known) found = found || n == k;
    if (!found) {
      error_ = "unknown option " + optiontext::quoted("--" + k, '\'');
      return false;
    }
  }
  if (!positional_.empty()) {
    error_ = "unexpected argument " + optiontext::quoted(positional_.front(), '\'');
    return false;
  }
  // After the checks, ok() still reports any error recorded by earlier parsing.
  return ok();
}

int fail(const std::string& message) {
  std::fprintf(stderr, "demotool: %s\n", message.c_str());
  return 1;
}

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Examples: "a.png" gives ".", "/a.png" gives "/", "out/a.png" gives "out".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void setError(std::string* error, const std::string& message) {
  if (error) *error = message;
}

// Encodes into an open file; false when libpng reports an error.
bool encodePng(FILE* file, int width, int height, int channels, const uint8_t* pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng long-jumps back to this setjmp on an error, and the code then frees the structures and
  // returns false.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Four channels write RGBA, one writes grey, any other count writes RGB.
  const int colourType = channels == 4 ? PNG_COLOR_TYPE_RGBA : channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(width) * size_t(channels)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Success also needs the data to reach the file without a stream error.
  return std::fflush(file) == 0 && !std::ferror(file);
}

}  // namespace

bool checkOutput(const std::string& path, std::string* error) {
  if (path.empty()) {
    setError(error, "the output file name is empty");
    return false;
  }
  struct stat st {};
  // A failed stat, as for a file not yet made, is fine; only an existing folder is rejected.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    setError(error, "cannot write " + path + ": it is a folder");
    return false;
  }
  // Creating (and removing) the temporary file the output will go through
  // proves the folder takes new files.
  const std::string probe = createBeside(path, error);
  // createBeside has already set the message.
  if (probe.empty()) return false;
  ::unlink(probe.c_str());
  return true;
}

std::string createBeside(const std::string& path, std::string* error) {
  const std::string folder = folderOf(path);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A leading dot, as in ".config", is not taken for an extension.
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  // Example: "out/plot.png" gives "out/.plot.png.XXXXXX.png"; mkstemps replaces the six X's and
  // keeps the ".png" suffix.
  std::string pattern = folder + "/." + name + ".XXXXXX" + extension;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemps(buffer.data(), static_cast<int>(extension.size()));
  if (fd < 0) {
    setError(error, "cannot write " + path + ": " + std::strerror(errno));
    return "";
  }
  // mkstemps makes the file private; the output gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return buffer.data();
}

bool commitOutput(const std::string& temporary, const std::string& path, bool ok, std::string* error) {
  // rename replaces the target in one step when both names are on the same file system.
  if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  // When ok is false the error is left to the caller; the temporary is removed in either case.
  if (ok) setError(error, "cannot write " + path + ": " + std::strerror(errno));
  ::unlink(temporary.c_str());
  return false;
}

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error) {
  // The lambda hands encodePng's result back as the writer's success.
  std::string message;  // writeOutput names the path whatever fails
  const bool ok = writeOutput(
      path, [&](FILE* file) { return encodePng(file, width, height, channels, pixels); }, &message);
  if (!ok) setError(error, message);
  return ok;
}

// CPU time of the whole process, across all its threads.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace demotool

