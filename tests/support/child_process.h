// Running part of a test in a child process, for what ends a process: a
// signal sent in the middle of a write, say.
#pragma once

// std
#include <cerrno>
#include <functional>

// POSIX
#include <sys/wait.h>
#include <unistd.h>

namespace makro::testing {

// Runs `body` in a forked child, which exits with what `body` returns, and
// gives the child's wait status (WIFSIGNALED, WEXITSTATUS...); -1 if no child
// could be made. The child leaves by _exit, running no test framework's
// handlers.
[[nodiscard]] inline int StatusOfChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0)
    return -1;
  if (child == 0)
    ::_exit(body());
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  return status;
}

}  // namespace makro::testing
