/*
 * Starts a program with posix_spawn, optionally collects its standard output through a pipe, and
 * waits until it has ended. The result starts out as "could not be started" and is filled in only
 * as the steps succeed, so an early return needs no error of its own.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace qmv::bench {
namespace {

// Closes what it holds when the spawning ends, however it ends.
struct Pipe {
  // -1 marks an end that is not open, which the destructor skips.
  int ends[2] = {-1, -1};
  ~Pipe() {
    for (int end : ends) {
      if (end >= 0) close(end);
    }
  }
};

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

std::string ChildEnd::describe() const {
  if (exitCode >= 0) return "exit " + std::to_string(exitCode);
  if (signal > 0) return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "could not be started";
}

ChildEnd runChild(const std::vector<std::string>& arguments, ChildOutput output) {
  ChildEnd end;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  FileActions files;
  Pipe pipe;
  if (output == ChildOutput::Captured) {
    if (::pipe(pipe.ends) != 0) return end;
    posix_spawn_file_actions_adddup2(&files.actions, pipe.ends[1], STDOUT_FILENO);
    // The duplicate on standard output stays open in the child; the two original descriptors are
    // no longer needed there.
    posix_spawn_file_actions_addclose(&files.actions, pipe.ends[0]);
    posix_spawn_file_actions_addclose(&files.actions, pipe.ends[1]);
  } else if (output == ChildOutput::Dropped) {
    posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files.actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // What this process has buffered must not come out after the child's own lines.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &files.actions, nullptr, argv.data(), environ) != 0) return end;

  if (output == ChildOutput::Captured) {
    // While this process holds a write end, read() never reports the end of the output and the
    // loop below would hang. The -1 keeps the destructor from closing the descriptor twice.
    close(pipe.ends[1]);
    pipe.ends[1] = -1;
    std::array<char, 4096> chunk{};
    for (;;) {
      const ssize_t got = read(pipe.ends[0], chunk.data(), chunk.size());
      if (got > 0) {
        end.output.append(chunk.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        break;
      }
    }
  }
  // Waiting comes after the reading: a child blocked on a full pipe would never end.
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return end;
  }
  end.peakResidentKb = usage.ru_maxrss;
  // A child killed by signal 11 keeps exitCode -1 and gets signal 11, which describe() relies on.
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

std::string ownProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace qmv::bench
