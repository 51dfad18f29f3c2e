#include "open/EncryptedLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/TextCodec.h"
#include "common/u_ResourceString.h"
#include "host/uMisc.h"
#include "open/WindowSearch.h"
#include "platform/FileIo.h"
#include "platform/PathNames.h"

namespace skribo {

namespace {

// The shell's results up to this one are errors.
constexpr int kLastShellError = 32;

constexpr uint32_t kPollInterval = 200;
constexpr uint32_t kDialogTimeout = 10000;
constexpr uint32_t kWatchInterval = 100;
constexpr uint32_t kDecryptedFileTimeout = 10000;
constexpr uint32_t kEditorTimeout = 5000;

// format with its first "%s" replaced by first and its second by second; neither replacement
// is searched again.
std::u16string Format(std::u16string_view format, std::u16string_view first,
                      std::u16string_view second = {}) {
  std::u16string text;
  std::u16string_view rest = format;
  for (std::u16string_view value : {first, second}) {
    const size_t at = rest.find(u"%s");
    if (at == std::u16string_view::npos) break;
    text.append(rest.substr(0, at)).append(value);
    rest.remove_prefix(at + 2);
  }
  return text.append(rest);
}

std::u16string HostDialogTitle() {
  return GetHostDialogTitle(GetHostLanguageFile());
}

TWindowHandle FindHostDialog(TWindowSystem& windows, std::u16string_view title) {
  return FindWindowByTitleAndClass(windows, title, kHostDialogClass, true, true, 0);
}

std::u16string ErrnoText(int error) {
  return Utf8ToUtf16(std::strerror(error));
}

}  // namespace

bool HostDialogShown(TWindowSystem& windows) {
  return FindHostDialog(windows, HostDialogTitle()) != kNoWindow;
}

bool DecryptedFileReady(const std::u16string& logPath) {
  return FileExists(GetDecryptedFileName(logPath));
}

// The editor is the first window whose title holds the text and whose class is the editor's.
// Taking the first window with that title and then testing its class would miss the editor
// whenever another program's window with the same words in its title (a file manager showing
// the temporary folder) lies above it.
TWindowHandle FindNotepadWindow(TWindowSystem& windows) {
  const std::u16string suffix = GetHostDecryptSuffix(GetHostLanguageFile());
  const std::string text = LowerWindowText(ToWindowText(u"{" + suffix + u"}.txt"));
  const std::string editorClass = ToWindowText(kEditorClass);
  for (TWindowHandle window : windows.TopLevelWindows()) {
    if (LowerWindowText(windows.WindowTitle(window)).find(text) != std::string::npos &&
        GetWindowClassName(windows, window) == editorClass)
      return window;
  }
  return kNoWindow;
}

bool NotepadShown(TWindowSystem& windows) {
  return FindNotepadWindow(windows) != kNoWindow;
}

TWindowHandle FindWaitingHostWindow(TWindowSystem& windows, TWindowHandle dialog) {
  if (windows.IsWindowVisible(dialog)) return dialog;
  return FindNotepadWindow(windows);
}

std::u16string PlainCopyPath(const std::u16string& folder, const std::u16string& decryptedFile) {
  return folder + ChangeFileExt(ExtractFileName(decryptedFile), u".tmp");
}

std::u16string CopyFilePrivately(const std::u16string& source, const std::u16string& target) {
  namespace fs = std::filesystem;
  const int in = ::open(EncodeUtf8(source).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return ErrnoText(errno);
  struct stat status {};
  const int statError = ::fstat(in, &status) != 0 ? errno : 0;
  if (statError || !S_ISREG(status.st_mode)) {
    const int error = statError ? statError : EINVAL;
    ::close(in);
    return ErrnoText(error);
  }
  // The copy is written beside its target and renamed over it, so that a reader never sees half
  // of it and a failure leaves no file of the target's name.
  const fs::path targetPath(EncodeUtf8(target));
  const fs::path temp = ReplacementTemporaryPath(targetPath);
  ::unlink(temp.c_str());
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  int error = out < 0 ? errno : 0;
  if (!error && ::fchmod(out, 0600) != 0) error = errno;
  char buffer[65536];
  while (!error) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    error = WriteAll(out, std::string_view(buffer, static_cast<size_t>(got)));
  }
  ::close(in);
  if (out >= 0 && ::close(out) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), targetPath.c_str()) != 0) error = errno;
  if (error) {
    if (out >= 0) ::unlink(temp.c_str());
    return ErrnoText(error);
  }
  return {};
}

void OpenEncryptedLog(const std::u16string& path, TWindowSystem& windows, TEncryptedLogHost& host) {
  const std::u16string executable = GetHostExecutable();
  const std::u16string languageFile = GetHostLanguageFile();
  const std::u16string title = GetHostDialogTitle(languageFile);
  if (!FileExists(executable)) return host.ShowError(std::u16string(SHostExeNotFound));
  if (languageFile.empty()) return host.ShowError(std::u16string(SHostDirNotFound));
  if (title.empty()) return host.ShowError(std::u16string(SHostLanguageFileNotFound));
  // Without the windows nothing below could see the dialog; better to say so than to wait.
  if (!windows.Available())
    return host.ShowError(Format(SNoWindowSystem, Utf8ToUtf16(windows.UnavailableReason())));

  if (const TWindowHandle dialog = FindHostDialog(windows, title); dialog != kNoWindow) {
    host.ShowError(std::u16string(SHostBusy));
    if (host.StopRequested()) return;
    const TWindowHandle waiting = FindWaitingHostWindow(windows, dialog);
    if (waiting == kNoWindow) return;
    if (windows.IsWindowMinimised(waiting)) windows.RestoreWindow(waiting);
    windows.BringToForeground(waiting);
    return;
  }

  if (host.StartProgram(executable, u"/LOG:" + path) <= kLastShellError)
    return host.ShowError(std::u16string(SHostExecFailed));

  const auto stop = [&host] { return host.StopRequested(); };
  if (WaitUntil([&] { return HostDialogShown(windows); }, kPollInterval, kDialogTimeout, host,
                stop))
    return;

  for (;;) {
    host.SleepAndProcessMessages(kWatchInterval);
    if (host.StopRequested()) return;
    const TWindowHandle dialog = FindHostDialog(windows, title);
    if (dialog == kNoWindow) return;              // cancelled
    if (!windows.IsWindowVisible(dialog)) break;  // the password was accepted
    // Pulled forward only while the user is in this program, never over another one.
    if (windows.ForegroundWindow() == host.MainWindow()) windows.BringToForeground(dialog);
  }

  if (WaitUntil([&] { return DecryptedFileReady(path); }, kPollInterval, kDecryptedFileTimeout,
                host, stop))
    return;
  const std::u16string decrypted = GetDecryptedFileName(path);
  if (!FileExists(decrypted)) return;
  const std::u16string copy = PlainCopyPath(host.PlainCopyFolder(), decrypted);
  if (const std::u16string problem = CopyFilePrivately(decrypted, copy); !problem.empty())
    return host.ShowError(Format(SPlainCopyFailed, copy, problem));

  const bool editorShown =
      !WaitUntil([&] { return NotepadShown(windows); }, kPollInterval, kEditorTimeout, host, stop);
  if (host.StopRequested()) return;
  if (editorShown) {
    if (const TWindowHandle editor = FindNotepadWindow(windows); editor != kNoWindow)
      windows.PostCloseRequest(editor);
  }
  host.ProcessLog(copy);
}

}  // namespace skribo
