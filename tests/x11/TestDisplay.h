// The test's own X client: makes top-level windows as programs do, watches what happens to them,
// and starts a window manager (openbox) on the test's display.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace skribo::test {

// Polls until the condition holds, for at most timeoutMs; true when it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

struct TWindowSpec {
  std::string NetWmName;  // UTF-8; none when empty and UseNetWmName is false
  bool UseNetWmName = true;
  std::string WmName;  // ISO 8859-1, typed STRING; none when empty
  std::string Instance = "skribo-test", ClassName = "SkriboTest";
  std::optional<uint32_t> Pid;
};

class TTestDisplay {
 public:
  TTestDisplay();
  ~TTestDisplay();
  TTestDisplay(const TTestDisplay&) = delete;
  TTestDisplay& operator=(const TTestDisplay&) = delete;

  // A top-level window that takes WM_DELETE_WINDOW, not yet shown.
  xcb_window_t Create(const TWindowSpec& spec);
  // Shows the window; under a manager, returns once the manager has taken it.
  void Map(xcb_window_t window);
  // Hides the window the way ICCCM asks a program to withdraw it.
  void Withdraw(xcb_window_t window);
  // Minimises a shown window: asks the manager, or without one does what a manager does.
  void Iconify(xcb_window_t window);
  xcb_window_t CreateChild(xcb_window_t parent);
  void Focus(xcb_window_t window);
  void Destroy(xcb_window_t window);

  std::optional<uint32_t> WmState(xcb_window_t window);
  bool IsViewable(xcb_window_t window);
  // The root child that holds the window (its frame under a reparenting manager).
  xcb_window_t RootChildOf(xcb_window_t window);
  // True once a WM_DELETE_WINDOW request for the window has arrived, within the time limit.
  bool ReceivesDeleteRequest(xcb_window_t window);

  bool IsRootChild(xcb_window_t window);

  // Starts openbox and returns once it takes the windows mapped from then on.
  void StartWindowManager();
  bool WindowManagerRuns();

  xcb_connection_t* Connection = nullptr;
  xcb_window_t Root = XCB_NONE;

 private:
  xcb_atom_t Atom(const char* name);
  void Flush();

  pid_t ManagerPid = -1;
};

}  // namespace skribo::test
