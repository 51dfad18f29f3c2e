// The desktop's top-level windows as the logic sees them: listing, reading, bringing forward and
// closing. The X11 layer (platform/x11) implements it; logic tests use a recording fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skribo {

// A top-level window of any program; kNoWindow stands for none.
using TWindowHandle = uint32_t;
inline constexpr TWindowHandle kNoWindow = 0;

// Titles and class names are read as narrow Windows-1252 text of at most this many characters,
// as the host add-on's windows are compared.
inline constexpr size_t kMaxWindowTextLength = 254;

class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;

  // Empty when the windows can be reached; otherwise why not (no display, a lost connection),
  // in words for a message box. While unavailable, every query answers "none" or empty and
  // every action does nothing and returns false.
  virtual std::string UnavailableReason() const = 0;
  bool Available() const { return UnavailableReason().empty(); }

  // Every top-level window, from the topmost down, hidden ones included. Under a window manager
  // that frames its windows, the program's own window stands here, never the frame.
  virtual std::vector<TWindowHandle> TopLevelWindows() = 0;

  // Windows-1252 text of at most kMaxWindowTextLength characters; empty for a window that has
  // none or is gone.
  virtual std::string WindowTitle(TWindowHandle window) = 0;
  virtual std::string WindowClassName(TWindowHandle window) = 0;
  // The id of the process that owns the window, 0 when unknown.
  virtual uint32_t WindowProcessId(TWindowHandle window) = 0;
  // Shown by its program: true also while minimised, false once withdrawn (hidden).
  virtual bool IsWindowVisible(TWindowHandle window) = 0;
  virtual bool IsWindowMinimised(TWindowHandle window) = 0;

  // The window that has the keyboard focus, kNoWindow when none does.
  virtual TWindowHandle ForegroundWindow() = 0;
  // Raises the window and gives it the focus; true when the request was sent.
  virtual bool BringToForeground(TWindowHandle window) = 0;
  // Shows a minimised window again; true when the request was sent.
  virtual bool RestoreWindow(TWindowHandle window) = 0;
  // Asks the window's program to close it, without waiting; true when the request was sent.
  virtual bool PostCloseRequest(TWindowHandle window) = 0;
};

}  // namespace skribo
