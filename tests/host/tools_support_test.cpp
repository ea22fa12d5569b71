// The developer tool's shared pieces (tools/support/): the
// child-process runner, WAV files, the cairo canvas, labels and contact sheets.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/process.h"
#include "player/shader_compact.h"
#include "tools/demotool.h"
#include "tools/support/canvas.h"
#include "tools/support/contact_sheet.h"
#include "tools/support/image.h"
#include "tools/support/wav.h"

namespace {

std::string tempFolder() {
  char name[] = "/tmp/tools-support-test-XXXXXX";
  return mkdtemp(name) ? name : "/tmp";
}

std::string bytesOf(const std::string& path) {
  std::string bytes;
  shader_compact::readFile(path, bytes);
  return bytes;
}

// Each printf argument holds something a shell would change: a space, a quote, a dollar variable,
// a semicolon and a glob. The output shows each one reached the child as a single literal word.
// The env run checks two things: the added variable is present, and PATH is still there, so
// launch.env adds to the inherited environment.
TEST(ToolSupport, ChildProcessGetsItsArgumentsAsTheyAreWithoutAShell) {
  app::ChildProcess::Launch launch;
  launch.argv = {"printf", "%s|", "a b", "it's", "$HOME", ";", "*"};
  launch.env = {"DEMO_TOOL_TEST=x y"};
  std::string out, error;
  ASSERT_TRUE(app::runProgram(launch, &out, &error)) << error;
  EXPECT_EQ(out, "a b|it's|$HOME|;|*|");
  launch.argv = {"env"};
  ASSERT_TRUE(app::runProgram(launch, &out, &error)) << error;
  // The leading newline makes the search match only a whole line that starts with the variable's
  // name.
  EXPECT_NE(out.find("\nDEMO_TOOL_TEST=x y\n"), std::string::npos);
  EXPECT_NE(out.find("\nPATH="), std::string::npos) << "the environment is kept";
}

// Each case pins the exact error text for one kind of failure: a nonzero exit status, death by a
// signal (15, which sh sends itself), an unknown name, a missing absolute path and an empty argv.
// A name containing a slash is also reported as not found on PATH.
TEST(ToolSupport, ChildProcessFailures) {
  struct Case {
    std::vector<std::string> argv;
    const char* error;
  };
  const Case cases[] = {
      {{"false"}, "false failed with exit code 1"},
      {{"sh", "-c", "kill -TERM $$"}, "sh ended by signal 15"},
      {{"no-such-program-of-the-tool"}, "cannot start no-such-program-of-the-tool: not found on PATH"},
      {{"/no/such/folder/program"}, "cannot start /no/such/folder/program: not found on PATH"},
      {{}, "cannot start a program without a name: not found on PATH"},
  };
  for (const Case& c : cases) {
    app::ChildProcess::Launch launch;
    launch.argv = c.argv;
    std::string error;
    // With no output string given, nothing is captured and only the error text is checked.
    EXPECT_FALSE(app::runProgram(launch, nullptr, &error));
    EXPECT_EQ(error, c.error);
  }
}

// Drives ChildProcess step by step: start, then any number of send calls, then finish, and only
// then output(), which holds what the child printed when captureOutput is set.
TEST(ToolSupport, ChildProcessInputPipe) {
  app::ChildProcess::Launch launch;
  launch.argv = {"cat"};
  launch.pipeInput = launch.captureOutput = true;
  {
    app::ChildProcess cat;
    std::string error;
    ASSERT_TRUE(cat.start(launch, &error)) << error;
    // 10 is the byte length of "frame one\n", with no terminating zero.
    EXPECT_TRUE(cat.send("frame one\n", 10));
    EXPECT_TRUE(cat.send("frame two\n", 10));
    // cat exits only at end of input, so finish returning true here shows that it closes the input
    // pipe before waiting.
    EXPECT_TRUE(cat.finish(&error)) << error;
    EXPECT_EQ(cat.output(), "frame one\nframe two\n");
  }
  // A program that ends without reading: the writes fail, this process lives on.
  launch.argv = {"true"};
  launch.captureOutput = false;
  // true exits at once without reading its input, so the pipe loses its reader.
  app::ChildProcess quitter;
  std::string error;
  ASSERT_TRUE(quitter.start(launch, &error)) << error;
  // Eight blocks of 1 MiB are far more than a pipe buffers, so a send must fail once true has
  // gone. The loop stops at the first failure. The test process still being alive afterwards shows
  // that writing to the dead pipe does not end it.
  const std::vector<char> block(1 << 20, 'x');
  bool sent = true;
  for (int i = 0; i < 8 && sent; ++i) sent = quitter.send(block.data(), block.size());
  EXPECT_FALSE(sent);
  // finish still reports success because true exited with status 0, whatever happened to the
  // writes.
  EXPECT_TRUE(quitter.finish(&error)) << error;
}

TEST(ToolSupport, WavWrittenInTheCanonicalLayoutAndReadBack) {
  const std::string dir = tempFolder();
  const std::vector<int16_t> samples = {0, -1, 32767, -32768, 1234, -4321};
  const std::string path = dir + "/three.wav";
  std::string error;
  // The count is in frames: 3 stereo frames use all 6 samples and give the 12 data bytes after the
  // 44-byte header.
  ASSERT_TRUE(demotool::writeWav(path, samples.data(), 3, &error)) << error;
  const std::string bytes = bytesOf(path);
  // RIFF, WAVE, a 16-byte PCM format chunk (2 channels, 44100 Hz, 176400 B/s,
  // 4-byte frames, 16 bits), then the data chunk: the 44-byte header.
  const unsigned char header[44] = {'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
                                    4, 0, 16, 0, 'd', 'a', 't', 'a', 12, 0, 0, 0};
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(bytes.substr(0, 44), std::string(reinterpret_cast<const char*>(header), 44));
  // The data is compared with the samples' bytes in memory, so this expects the host's byte order
  // to match the file's.
  EXPECT_EQ(bytes.substr(44), std::string(reinterpret_cast<const char*>(samples.data()), 12));
  std::vector<int16_t> read;
  ASSERT_TRUE(demotool::readWav(path, read, &error)) << error;
  EXPECT_EQ(read, samples);

  // Refusals: no file, not a WAV, a WAV of another layout.
  std::ofstream(dir + "/text.wav") << "not a wav\n";
  // A genuine WAV written by libsndfile at 48000 Hz with one channel, so readWav must reject it
  // for its layout and not for its format.
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* mono = sf_open((dir + "/mono.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(mono, nullptr);
  sf_write_short(mono, samples.data(), 6);
  sf_close(mono);
  struct Case {
    std::string name, error;
  };
  const Case cases[] = {{"missing.wav", "cannot read " + dir + "/missing.wav"},
                        {"text.wav", dir + "/text.wav is not a WAV file"},
                        {"mono.wav", dir + "/mono.wav is not 16-bit stereo PCM at 44100 Hz"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(demotool::readWav(dir + "/" + c.name, read, &error)) << c.name;
    // Only the prefix is compared, so readWav may append further detail after the expected text.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
  for (const char* name : {"three.wav", "text.wav", "mono.wav"}) std::remove((dir + "/" + name).c_str());
  rmdir(dir.c_str());
}

// Red fills the left 2x2 half and blue fills the bottom-right 2x1 block, so the top-right pixel
// keeps the canvas's starting colour. Reading 255,0,0 at (1,1) shows that Image stores each pixel
// as red, green, blue bytes in that order.
TEST(ToolSupport, CanvasKeepsTheChannelOrder) {
  const demotool::Canvas canvas(4, 2);
  cairo_set_source_rgb(canvas.cr(), 1, 0, 0);
  cairo_rectangle(canvas.cr(), 0, 0, 2, 2);
  cairo_fill(canvas.cr());
  cairo_set_source_rgb(canvas.cr(), 0, 0, 1);
  cairo_rectangle(canvas.cr(), 2, 1, 2, 1);
  cairo_fill(canvas.cr());
  const demotool::Image image = canvas.image();
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 2);
  const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255}, black[3] = {0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(image.at(1, 1), image.at(1, 1) + 3), std::vector<uint8_t>(red, red + 3));
  EXPECT_EQ(std::vector<uint8_t>(image.at(3, 1), image.at(3, 1) + 3), std::vector<uint8_t>(blue, blue + 3));
  EXPECT_EQ(std::vector<uint8_t>(image.at(3, 0), image.at(3, 0) + 3), std::vector<uint8_t>(black, black + 3));
}

// Cells land in rows with the gap around them; a label is white text on a
// black box in the cell's top-left corner and leaves the rest of the frame.
TEST(ToolSupport, ContactSheetPlacesLabelledCells) {
  // Three cells in a two-by-two grid. The width is 2*(90+2)+2 = 186 and the height is 2*(40+2)+2 =
  // 86, so pixels() is 186*86 = 15996.
  constexpr int kCellW = 90, kCellH = 40, kGap = 2;
  demotool::ContactSheet sheet(3, 2, kCellW, kCellH, kGap);
  EXPECT_EQ(sheet.pixels(), long(2 * (kCellW + kGap) + kGap) * (2 * (kCellH + kGap) + kGap));
  const uint8_t colours[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
  for (size_t i = 0; i < 3; ++i) {
    demotool::Image frame(kCellW, kCellH);
    frame.fill(0, 0, kCellW, kCellH, colours[i]);
    // Only cell 2 gets a label. The empty string leaves cells 0 and 1 unlabelled, which the plain
    // red check on cell 0 relies on.
    sheet.place(i, frame, i == 2 ? "B8 S1" : "");
  }
  const demotool::Image& image = sheet.image();
  ASSERT_EQ(image.width, 2 * (kCellW + kGap) + kGap);
  ASSERT_EQ(image.height, 2 * (kCellH + kGap) + kGap);
  auto pixel = [&](int x, int y) { return std::vector<uint8_t>(image.at(x, y), image.at(x, y) + 3); };
  const std::vector<uint8_t> grey = {40, 40, 40};
  // Background and gaps are grey 40,40,40.
  EXPECT_EQ(pixel(0, 0), grey);
  EXPECT_EQ(pixel(kGap + kCellW, 5), grey);                                           // between columns
  EXPECT_EQ(pixel(kGap + kCellW + kGap + 1, kGap + kCellH + kGap + 1), grey);         // the empty fourth cell
  EXPECT_EQ(pixel(kGap, kGap), std::vector<uint8_t>({200, 0, 0}));                    // cell 0, unlabelled
  EXPECT_EQ(pixel(2 * kGap + kCellW, kGap), std::vector<uint8_t>({0, 200, 0}));       // cell 1
  const int x2 = kGap, y2 = 2 * kGap + kCellH;                                        // cell 2, labelled
  EXPECT_EQ(pixel(x2 + kCellW - 1, y2 + kCellH - 1), std::vector<uint8_t>({0, 0, 200}));
  // The label box starts at the cell's top-left corner, so that pixel is black while the opposite
  // corner stays blue.
  EXPECT_EQ(pixel(x2, y2), std::vector<uint8_t>({0, 0, 0}));
  int light = 0;  // grey to white: the label's anti-aliased letters
  for (int y = y2; y < y2 + kCellH; ++y)
    for (int x = x2; x < x2 + kCellW; ++x) {
      const std::vector<uint8_t> p = pixel(x, y);
      // Counts neutral pixels brighter than 150. Blue frame pixels and the black box both fail
      // this, so only label text counts, and more than 10 such pixels proves text was drawn
      // without fixing how the font renders.
      light += p[0] > 150 && p[0] == p[1] && p[1] == p[2];
    }
  EXPECT_GT(light, 10);
}

}  // namespace
