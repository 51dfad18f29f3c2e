#include "platform/RunTool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace skribo {

namespace {

// Reads both pipes to their ends, whichever has something, so that a program filling one while
// the other is read never blocks. What goes to errors is kept to its first 4 KiB.
void ReadBoth(int outFd, std::string* output, int errorFd, std::string& errors) {
  pollfd fds[2] = {{errorFd, POLLIN, 0}, {outFd, POLLIN, 0}};
  const nfds_t count = outFd >= 0 ? 2 : 1;
  char buffer[4096];
  while (fds[0].fd >= 0 || (count == 2 && fds[1].fd >= 0)) {
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        continue;
      }
      if (i == 1)
        output->append(buffer, static_cast<size_t>(got));
      else if (errors.size() < 4096)
        errors.append(buffer, static_cast<size_t>(got));
    }
  }
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments, std::string& whyNot, std::string* output) {
  whyNot.clear();
  if (output) output->clear();
  if (arguments.empty()) {
    whyNot = "no program given";
    return -1;
  }
  int errorPipe[2];
  int outPipe[2] = {-1, -1};
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    whyNot = std::strerror(errno);
    return -1;
  }
  if (output && ::pipe2(outPipe, O_CLOEXEC) != 0) {
    whyNot = std::strerror(errno);
    ::close(errorPipe[0]);
    ::close(errorPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output)
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawnError = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(errorPipe[1]);
  if (output) ::close(outPipe[1]);
  if (spawnError != 0) {
    ::close(errorPipe[0]);
    if (output) ::close(outPipe[0]);
    whyNot = arguments[0] + " cannot be started: " + std::strerror(spawnError);
    return -1;
  }
  std::string errors;
  ReadBoth(outPipe[0], output, errorPipe[0], errors);
  ::close(errorPipe[0]);
  if (output) ::close(outPipe[0]);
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
