/*
 * Finds executables on PATH and runs them with posix_spawn from an argument vector, connecting
 * standard input, output and error to pipes, /dev/null or a file as Launch asks. ChildProcess owns
 * the child's pid and this process's pipe ends. start() spawns the child, send() feeds its input
 * pipe, and finish() closes the input, drains the output and reaps the child. The destructor reaps
 * a child that finish() has not reaped. runProgram runs start and finish back to back for a
 * program with no input.
 */
#include "app/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace app {

std::string findOnPath(const std::string& name) {
  if (name.empty()) return "";
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
  };
  // A name with a slash is used as a path and is not searched for.
  if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  // The loop runs through start == dirs.size(), so a trailing ':' gives a final empty entry, and
  // every empty entry means the current folder. An unset PATH gives one empty entry, so only
  // "./name" is tried.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
    const std::string candidate = dir + "/" + name;
    if (runnable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

namespace {

// Resetting to -1 makes a second call, such as the destructor's after finish(), do nothing.
void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The environment with `extra` NAME=VALUE entries replacing or adding names.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // An entry with no '=' is taken whole as its name.
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// The pointers point into `strings`, which must outlive them and must not be resized. The trailing
// nullptr ends the array as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::~ChildProcess() {
  closeFd(input_);
  closeFd(outputPipe_);
  if (pid_ > 0) {
    // waitpid is retried on EINTR so that a signal does not leave the child unreaped.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

bool ChildProcess::start(const Launch& launch, std::string* error) {
  name_ = launch.argv.empty() ? std::string() : launch.argv[0];
  const std::string program = findOnPath(name_);
  if (program.empty()) {
    if (error) *error = "cannot start " + (name_.empty() ? std::string("a program without a name") : name_) +
                        ": not found on PATH";
    return false;
  }
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  // If the second pipe fails, the first one's ends are still open; the loop closes whichever ends
  // exist.
  if ((launch.pipeInput && pipe(in) != 0) || (launch.captureOutput && pipe(out) != 0)) {
    if (error) *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
    return false;
  }
  // A program that stops reading its input must show up as a failed write,
  // not end this process.
  if (launch.pipeInput) signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (launch.pipeInput) {
    // The child moves the read end onto fd 0 and closes both originals, so no copy of the write
    // end in the child keeps its own input open.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (launch.captureOutput) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
  }
  if (launch.quietErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // These actions run after the ones above in the child, so fd 1 is reopened onto the file and fd
  // 2 is duplicated from it. This overrides captureOutput and quietErrors.
  if (!launch.outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, launch.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  std::vector<std::string> args = launch.argv, env = environmentWith(launch.env);
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the child's ends here lets the output pipe reach end of file once the child exits. It
  // also lets a write to the input pipe fail once the child stops reading.
  if (in[0] >= 0) close(in[0]);
  if (out[1] >= 0) close(out[1]);
  input_ = in[1];
  outputPipe_ = out[0];
  // Our ends stay out of any later child.
  if (input_ >= 0) fcntl(input_, F_SETFD, FD_CLOEXEC);
  if (outputPipe_ >= 0) fcntl(outputPipe_, F_SETFD, FD_CLOEXEC);
  if (rc != 0) {
    // With pid_ back at -1 after a failed spawn, neither finish() nor the destructor waits on it.
    pid_ = -1;
    closeFd(input_);
    closeFd(outputPipe_);
    if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  return true;
}

bool ChildProcess::send(const void* data, size_t size) {
  if (input_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(input_, p, size);
    // Writes may be partial; the loop advances past each written part and retries on EINTR.
    // Because SIGPIPE is ignored, a child that closed its input makes write fail, and send returns
    // false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ChildProcess::finish(std::string* error) {
  // Closing the input first lets a child that reads to end of file finish. Draining the output
  // before waitpid keeps a child blocked on a full pipe from never exiting.
  closeFd(input_);
  if (outputPipe_ >= 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(outputPipe_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      output_.append(buffer, size_t(n));
    }
    closeFd(outputPipe_);
  }
  // This is reached after a failed start or a second finish(), where pid_ is -1.
  if (pid_ <= 0) {
    if (error) *error = name_ + " was not started";
    return false;
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (error)
    *error = WIFEXITED(status) ? name_ + " failed with exit code " + std::to_string(WEXITSTATUS(status))
                               : name_ + " ended by signal " + std::to_string(WTERMSIG(status));
  return false;
}

bool runProgram(const ChildProcess::Launch& launch, std::string* output, std::string* error) {
  // The launch is copied so the caller's stays as given. Input is forced to /dev/null and output
  // to a pipe, unless outputFile is set, so finish() only drains and reaps.
  ChildProcess::Launch s = launch;
  s.pipeInput = false;
  s.captureOutput = true;
  ChildProcess child;
  if (!child.start(s, error)) return false;
  const bool ok = child.finish(error);
  if (output) *output = child.output();
  return ok;
}

}  // namespace app
