// shader_embed: writes the shader texts the show stores as C++ files.
//
// usage: shader_embed <shaders dir> <texts .cpp> <declarations .h> <file table .cpp>
//        (shader_source.h is written beside the declarations)
//
// Every <shaders dir>/<group>/<name>.glsl, in order of (group, name), becomes
// `extern const char shader_<group>_<name>[] = R"GLSL(<text>)GLSL";` in the
// texts file, where <text> is the file with its include lines expanded and
// compacted by player/shader_compact.cpp, the same functions the developer
// mode uses to rebuild the programs from the files. Files in deeper folders
// are parts, stored only where they are included. The declarations header
// declares those arrays for the content's StringTable; the file table pairs
// each with its path (content::shaderFiles, content/content.h), for the
// developer mode's rebuild from the files. Beside the declarations header,
// shader_source.h holds the same texts as constant expressions
// (shader_source::<group>_<name>), for the content's compile-time checks
// against what the shaders say; nothing stored is built from it. Each output
// is rewritten only when its content changes, so an unchanged text
// recompiles nothing.
//
// Exit 0 on success; 1, with one line naming the file and the fault and the
// output left as it was, when a file or an included part cannot be read or
// the compaction would glue two tokens into one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "player/shader_compact.h"

namespace fs = std::filesystem;

namespace {

// The (group, file name) of every <dir>/<group>/<name>.glsl, sorted.
std::vector<std::pair<std::string, std::string>> shaderFiles(const fs::path& dir, std::error_code& error) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const fs::directory_entry& group : fs::directory_iterator(dir, error)) {
    if (!group.is_directory()) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(group.path(), error)) {
      if (file.is_regular_file() && file.path().extension() == ".glsl")
        files.emplace_back(group.path().filename().string(), file.path().filename().string());
    }
    if (error) break;
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The stored text of `dir`/`rel`, or false with the reason in `error`.
bool storedText(const fs::path& dir, const std::string& rel, std::string& text, std::string& error) {
  if (!shader_compact::storedText(dir.string(), rel, text, error)) return false;
  if (text.find(")GLSL\"") != std::string::npos) {
    error = "the text holds the raw string's closing delimiter )GLSL\"";
    return false;
  }
  return true;
}

// Replaces `path` by `content` unless it holds exactly that already; the new
// text is written beside it and renamed over it, so the file is never partial.
bool writeIfChanged(const fs::path& path, const std::string& content) {
  std::string old;
  if (shader_compact::readFile(path.string(), old) && old == content) return true;
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  const fs::path temporary = path.string() + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (out) fs::rename(temporary, path, error);
  if (!out || error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: shader_embed <shaders dir> <texts .cpp> <declarations .h> <file table .cpp>\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const fs::path output = argv[2];
  const fs::path declarationsPath = argv[3];
  const fs::path tablePath = argv[4];
  std::error_code listError;
  const auto files = shaderFiles(dir, listError);
  if (listError) {
    std::fprintf(stderr, "shader_embed: %s: %s\n", dir.string().c_str(), listError.message().c_str());
    return 1;
  }
  const std::string generated = "// Generated from shaders/*.glsl by tools/gen/shader_embed.cpp. Do not edit.\n";
  std::string content = generated;
  std::string declarations = generated + "#pragma once\n\n";
  std::string source = generated + "#pragma once\n\nnamespace shader_source {\n\n";
  std::string table = generated + "#include \"" + declarationsPath.filename().string() +
                      "\"\n#include \"content/content.h\"\n\nnamespace content {\n\n"
                      "extern const shader_compact::EmbeddedFile shaderFiles[] = {\n";
  for (const auto& [group, name] : files) {
    const std::string rel = group + "/" + name;
    std::string text, error;
    if (!storedText(dir, rel, text, error)) {
      std::fprintf(stderr, "shader_embed: %s: %s\n", (dir / rel).string().c_str(), error.c_str());
      return 1;
    }
    const std::string symbol = "shader_" + group + "_" + fs::path(name).stem().string();
    content += "extern const char " + symbol + "[] = R\"GLSL(" + text + ")GLSL\";\n";
    declarations += "extern const char " + symbol + "[];\n";
    table += "    {\"" + rel + "\", " + symbol + "},\n";
    source += "inline constexpr char " + group + "_" + fs::path(name).stem().string() + "[] = R\"GLSL(" + text +
              ")GLSL\";\n";
  }
  source += "\n}  // namespace shader_source\n";
  const fs::path sourcePath = declarationsPath.parent_path() / "shader_source.h";
  table += "};\nextern const int shaderFileCount = " + std::to_string(files.size()) + ";\n\n}  // namespace content\n";
  for (const auto& [path, text] : {std::pair<const fs::path&, const std::string&>{output, content},
                                   {declarationsPath, declarations}, {tablePath, table}, {sourcePath, source}}) {
    if (!writeIfChanged(path, text)) {
      std::fprintf(stderr, "shader_embed: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
