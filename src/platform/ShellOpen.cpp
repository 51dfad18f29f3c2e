/*
 * Finds and starts the desktop's default browser. xdg-mime names a desktop entry, which is looked
 * up in the XDG data folders. The first word of its Exec line is then resolved on PATH, and
 * ExecuteFile starts that program with the address. Each failure along this path yields an empty
 * result, and OpenInNewBrowserWindow then hands the address to ExecuteFile alone.
 */
#include "platform/ShellOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/TextCodec.h"
#include "platform/ProcessStart.h"

extern char** environ;

namespace skribo {

namespace {

namespace fs = std::filesystem;

constexpr int SW_SHOWNORMAL = 1;

// The standard output of a program found on PATH, its trailing line break removed; empty when it
// cannot be run or fails.
std::string OutputOf(const std::vector<std::string>& argv) {
  int pipeFds[2];
  // This pipe has no close-on-exec flag, so file actions close the child's copies of both ends
  // after the dup2 onto standard output.
  if (::pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  if (spawned != 0) return {};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Output of a program that failed or was killed is dropped, so callers see the same empty result
  // as for one that could not start.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  // Trailing spaces go as well as line breaks: "app.desktop \n" becomes "app.desktop".
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  return out;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

bool IsExecutable(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::string OnPath(const std::string& name) {
  // A name containing a slash is taken as a path and checked, not searched.
  if (name.find('/') != std::string::npos) return IsExecutable(name) ? name : std::string();
  std::stringstream folders(EnvOr("PATH", "/usr/local/bin:/usr/bin:/bin"));
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / name;
    if (IsExecutable(candidate)) return candidate.string();
  }
  return {};
}

}  // namespace

void OpenWithShell(const std::u16string& url) {
  ExecuteFile(u"open", url, u"", u"", SW_SHOWNORMAL);
}

std::u16string DesktopEntryProgram(std::string_view entryText) {
  std::istringstream lines{std::string(entryText)};
  std::string line;
  bool inEntry = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // Only keys inside the [Desktop Entry] group count; any other group header turns them off
      // until that group appears again.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.rfind("Exec", 0) != 0) continue;
    size_t eq = line.find('=');
    // Accepts "Exec=" and "Exec = " but rejects "ExecFoo=" or "Exec[x]=", because the first
    // non-space after the four letters must be the equals sign.
    if (eq == std::string::npos || line.find_first_not_of(' ', 4) != eq) continue;
    std::string_view exec = std::string_view(line).substr(eq + 1);
    while (!exec.empty() && exec.front() == ' ')
      exec.remove_prefix(1);
    std::string program;
    if (!exec.empty() && exec.front() == '"') {
      // Quoted: backslash escapes the next character.
      for (size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        program += exec[i];
      }
    } else {
      // Unquoted, the program ends at the first space: "Exec=foo --new-window %u" gives "foo".
      program = std::string(exec.substr(0, exec.find(' ')));
    }
    return DecodeUtf8(program);
  }
  return {};
}

std::u16string FindDesktopEntry(std::u16string_view desktopId) {
  // An id with a slash is refused, so it can only name a file directly inside an applications
  // folder.
  if (desktopId.empty() || desktopId.find(u'/') != std::u16string_view::npos) return {};
  const std::string home = EnvOr("HOME", "");
  // Without HOME or XDG_DATA_HOME the list starts with an empty entry, which the loop skips.
  std::string dirs = EnvOr("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  dirs += ":" + EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  std::stringstream folders(dirs);
  std::string folder;
  const std::string id = EncodeUtf8(desktopId);
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const fs::path entry = fs::path(folder) / "applications" / id;
    std::error_code ec;
    // The first folder holding the file wins, so the user's data folder comes before the system
    // ones.
    if (fs::is_regular_file(entry, ec)) return DecodeUtf8(entry.string());
  }
  return {};
}

std::u16string GetDefaultBrowserPath() {
  try {
    std::string id = OutputOf({"xdg-mime", "query", "default", "x-scheme-handler/http"});
    if (id.empty()) id = OutputOf({"xdg-mime", "query", "default", "text/html"});
    if (id.empty()) return {};
    const std::u16string entry = FindDesktopEntry(DecodeUtf8(id));
    if (entry.empty()) return {};
    std::ifstream file(fs::path(EncodeUtf8(entry)), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::u16string program = DesktopEntryProgram(text.str());
    if (program.empty()) return {};
    // OnPath requires an executable regular file; otherwise the empty result means no browser.
    return DecodeUtf8(OnPath(EncodeUtf8(program)));
  } catch (...) {
    return {};
  }
}

void OpenInNewBrowserWindow(const std::u16string& url) {
  const std::u16string exe = GetDefaultBrowserPath();
  if (exe.empty()) {
    OpenWithShell(url);
    return;
  }
  ExecuteFile(u"open", exe, url, u"", SW_SHOWNORMAL);
}

}  // namespace skribo
