// process.h: the one way the developer programs run another program (the
// developer mode its compiler, demotool its encoder and OCR): an argument
// vector started with posix_spawn, never a shell, so that file names and
// options reach it as they are. POSIX only: part of app_dev on Linux.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace app {

// Full path of an executable found on PATH ("" entries mean the current
// folder), `name` itself when it holds a '/', or "" when there is none.
std::string findOnPath(const std::string& name);

class ChildProcess {
 public:
  struct Launch {
    std::vector<std::string> argv;  // argv[0]: a name looked up on PATH, or a path
    std::vector<std::string> env;   // NAME=VALUE entries set on top of this process's environment
    bool pipeInput = false;         // its standard input is a pipe written with send(); else /dev/null
    bool captureOutput = false;     // its standard output is collected by finish(); else inherited
                                    // (with pipeInput, what it writes before finish() must fit a pipe)
    bool quietErrors = false;       // its standard error goes to /dev/null; else inherited
    std::string outputFile;         // when set: its standard output and error go to this file
                                    // (created or emptied), instead of the above
  };

  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Closes the pipes and waits for the program, if it still runs.
  ~ChildProcess();

  // Starts the program; false with a one-line reason when it cannot.
  bool start(const Launch& launch, std::string* error);
  // Writes to its standard input (pipeInput); false when it no longer reads.
  bool send(const void* data, size_t size);
  // Closes its input, collects its output (captureOutput) and waits for it:
  // true when it exited with code 0, else false with the exit code or the
  // signal in `error`.
  bool finish(std::string* error);
  // What it wrote to its standard output (captureOutput), after finish().
  const std::string& output() const { return output_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
  int input_ = -1, outputPipe_ = -1;
  std::string output_;
};

// Runs a program to its end with no input, collecting its standard output in
// `output`; true when it exited with code 0.
bool runProgram(const ChildProcess::Launch& launch, std::string* output, std::string* error);

}  // namespace app
