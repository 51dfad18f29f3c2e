/*
 * Starts a helper with posix_spawnp, keeps what it writes to standard error through a pipe, waits
 * for it and turns any failure into a message.
 */
#include "platform/RunTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace skribo {

int RunTool(const std::vector<std::string>& arguments, std::string& whyNot) {
  whyNot.clear();
  if (arguments.empty()) {
    whyNot = "no program given";
    return -1;
  }
  int pipeFds[2];
  // O_CLOEXEC keeps the pipe out of other programs, while the dup2 action gives the child its own
  // copy on descriptor 2 without the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    whyNot = std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawnError = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawnError != 0) {
    ::close(pipeFds[0]);
    whyNot = arguments[0] + " cannot be started: " + std::strerror(spawnError);
    return -1;
  }
  std::string errors;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // The pipe is drained to the end so the child never blocks on it, but chunks stop being kept
    // once 4096 bytes are held; one read can pass that, so up to just under 8192 bytes are kept.
    if (errors.size() < 4096) errors.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      whyNot = arguments[0] + ": " + std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  whyNot = arguments[0] + (WIFEXITED(status)
                               ? " ended with status " + std::to_string(WEXITSTATUS(status))
                               : std::string(" was ended by a signal"));
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
    errors.pop_back();
  if (!errors.empty()) whyNot += ": " + errors;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace skribo
