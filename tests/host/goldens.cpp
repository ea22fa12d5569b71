/*
 * Keeps the synthesizer's golden digests as "key: digest" lines in one text file, re-reading the
 * whole file on every call. stored returns the text after the first line that begins with the key
 * and ": ". expectDigest compares against that text, unless DEMO_UPDATE_GOLDENS is exactly "1". In
 * that case it rewrites the file with the key's lines replaced, or with one line appended, and
 * does not compare.
 */
#include "goldens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace goldens {

namespace {

const char* const kFile = DEMO_SOURCE_DIR "/tests/goldens/synth.txt";

std::vector<std::string> lines() {
  std::ifstream in(kFile);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool renewing() {
  const char* v = std::getenv("DEMO_UPDATE_GOLDENS");
  return v && std::string(v) == "1";
}

}  // namespace

// If no line matches, the result is "", and a non-empty actual then fails in expectDigest.
std::string stored(const std::string& key) {
  const std::string prefix = key + ": ";
  for (const std::string& line : lines())
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  return "";
}

void expectDigest(const std::string& key, const std::string& actual) {
  if (!renewing()) {
    EXPECT_EQ(actual, stored(key)) << "golden \"" << key << "\" in tests/goldens/synth.txt; after a deliberate "
                                   << "change renew it with scripts/update-goldens.sh and review the diff";
    return;
  }
  std::vector<std::string> all = lines();
  const std::string prefix = key + ": ";
  bool replaced = false;
  // Every line with the prefix is rewritten, so duplicate keys all take the new digest.
  for (std::string& line : all)
    if (line.compare(0, prefix.size(), prefix) == 0) line = prefix + actual, replaced = true;
  if (!replaced) all.push_back(prefix + actual);
  // The file is truncated and rewritten in full, keeping the order of the other lines.
  std::ofstream out(kFile, std::ios::trunc);
  for (const std::string& line : all) out << line << '\n';
  ASSERT_TRUE(out.good()) << "cannot write " << kFile;
}

}  // namespace goldens
