// Opening an encrypted log through the host add-on: it asks for the password in its own dialog
// and writes the plain text to the temporary folder, from where a private copy is shown.
#pragma once

#include <cstdint>
#include <string>

#include "open/WaitUntil.h"
#include "platform/WindowSystem.h"

namespace skribo {

// The host add-on's password dialog and the editor window it shows the plain text in.
inline constexpr std::u16string_view kHostDialogClass = u"#32770";
inline constexpr std::u16string_view kEditorClass = u"Notepad";

// What the protocol needs from the main window and the system around it.
class TEncryptedLogHost : public TWaitClock {
 public:
  // A modal error box captioned with the application title.
  virtual void ShowError(const std::u16string& text) = 0;
  // Shows the plain copy as any plain log is shown.
  virtual void ProcessLog(const std::u16string& path) = 0;
  // Starts the host add-on as the shell's "open" on fileName would, in a normal window; the
  // shell's result code (32 or less: failure).
  virtual int StartProgram(const std::u16string& fileName, const std::u16string& parameters) = 0;
  // The main window itself, to tell whether the user is working in it.
  virtual TWindowHandle MainWindow() = 0;
  // True once the main window closes or the user gives up on this log (Escape, another log):
  // the protocol then ends at its next step, touching no window of the host add-on.
  virtual bool StopRequested() = 0;
  // The folder the plain copy goes to, ending with "/"; its ".tmp" files are removed when the
  // main window closes.
  virtual std::u16string PlainCopyFolder() = 0;
};

// The three things the protocol waits for. Each looks the host add-on's settings up afresh.
bool HostDialogShown(TWindowSystem& windows);
bool DecryptedFileReady(const std::u16string& logPath);
bool NotepadShown(TWindowSystem& windows);

// The host add-on's editor window showing a decrypted log, or kNoWindow.
TWindowHandle FindNotepadWindow(TWindowSystem& windows);

// The window to bring forward when the host add-on is busy with another log: the dialog while it
// is shown, else the editor window, else kNoWindow.
TWindowHandle FindWaitingHostWindow(TWindowSystem& windows, TWindowHandle dialog);

// The plain copy of a decrypted file in folder: its name with the extension ".tmp".
std::u16string PlainCopyPath(const std::u16string& folder, const std::u16string& decryptedFile);

// Copies source to target, replacing target as a whole, readable and writable by the owner only.
// Returns why it failed, or an empty text; a failed copy leaves no file at target.
std::u16string CopyFilePrivately(const std::u16string& source, const std::u16string& target);

// Starts the host add-on on the encrypted log at path, waits while the user types the password
// into its dialog, copies the plain text it writes and shows the copy through host.ProcessLog.
// Every way out other than that leaves the load time untouched.
void OpenEncryptedLog(const std::u16string& path, TWindowSystem& windows, TEncryptedLogHost& host);

}  // namespace skribo
