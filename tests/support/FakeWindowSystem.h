// A window system of made-up windows for logic tests: the test sets the windows up, and every
// action is recorded.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace skribo::test {

// Tests fill Windows, Foreground and Reason directly and read Calls afterwards. Each query goes
// through Find, so a handle missing from Windows gives an empty string, pid 0 or false.
class TFakeWindowSystem : public TWindowSystem {
 public:
  struct TWindow {
    TWindowHandle Handle = kNoWindow;
    std::string Title, ClassName;
    uint32_t Pid = 0;
    bool Visible = true, Minimised = false;
  };
  struct TCall {
    enum TKind { BringToForeground, Restore, PostClose } Kind;
    TWindowHandle Window;
    bool operator==(const TCall&) const = default;
  };

  // TopLevelWindows returns the handles in this order, so the order stands for the stacking.
  std::vector<TWindow> Windows;  // from the topmost down
  TWindowHandle Foreground = kNoWindow;
  // Any non-empty reason makes the fake unavailable: it lists no windows, has no foreground
  // window, every lookup misses, and no action is recorded.
  std::string Reason;  // non-empty: unavailable
  // Holds only the actions that returned true, in call order; the defaulted == lets a test compare
  // the whole vector.
  std::vector<TCall> Calls;

  std::string UnavailableReason() const override { return Reason; }
  std::vector<TWindowHandle> TopLevelWindows() override {
    std::vector<TWindowHandle> handles;
    if (Reason.empty()) {
      for (const TWindow& w : Windows)
        handles.push_back(w.Handle);
    }
    return handles;
  }
  std::string WindowTitle(TWindowHandle h) override { return Find(h) ? Find(h)->Title : ""; }
  std::string WindowClassName(TWindowHandle h) override {
    return Find(h) ? Find(h)->ClassName : "";
  }
  uint32_t WindowProcessId(TWindowHandle h) override { return Find(h) ? Find(h)->Pid : 0; }
  bool IsWindowVisible(TWindowHandle h) override { return Find(h) && Find(h)->Visible; }
  bool IsWindowMinimised(TWindowHandle h) override { return Find(h) && Find(h)->Minimised; }
  TWindowHandle ForegroundWindow() override { return Reason.empty() ? Foreground : kNoWindow; }
  bool BringToForeground(TWindowHandle h) override { return Record(TCall::BringToForeground, h); }
  bool RestoreWindow(TWindowHandle h) override { return Record(TCall::Restore, h); }
  bool PostCloseRequest(TWindowHandle h) override { return Record(TCall::PostClose, h); }

 private:
  TWindow* Find(TWindowHandle h) {
    if (!Reason.empty()) return nullptr;
    auto it = std::find_if(Windows.begin(), Windows.end(),
                           [h](const TWindow& w) { return w.Handle == h; });
    return it == Windows.end() ? nullptr : &*it;
  }
  bool Record(TCall::TKind kind, TWindowHandle h) {
    // Refuses kNoWindow, but a handle that is not in Windows is still recorded and reported as
    // success.
    if (!Reason.empty() || h == kNoWindow) return false;
    Calls.push_back({kind, h});
    return true;
  }
};

}  // namespace skribo::test
