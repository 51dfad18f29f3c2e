// The X11 window layer against real windows that the test makes, on a display of its own, once
// without a window manager and once under openbox, which frames its windows.
#include <gtest/gtest.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/X11WindowSystem.h"
#include "x11/TestDisplay.h"

namespace skribo {
namespace {

using test::TTestDisplay;
using test::TWindowSpec;
using test::WaitFor;

// A window named through _NET_WM_NAME, with the given class and, when given, a _NET_WM_PID.
TWindowSpec Spec(std::string title, std::string className = "SkriboTest",
                 std::optional<uint32_t> pid = std::nullopt) {
  TWindowSpec spec;
  spec.NetWmName = std::move(title);
  spec.ClassName = std::move(className);
  spec.Pid = pid;
  return spec;
}

// A window that names itself only in WM_NAME, as older toolkits do.
TWindowSpec LegacySpec(std::string latin1Title, std::string className) {
  TWindowSpec spec;
  spec.UseNetWmName = false;
  spec.WmName = std::move(latin1Title);
  spec.ClassName = std::move(className);
  return spec;
}

// Each test runs twice, with the parameter false for a bare display and true under openbox; every
// run gets a fresh display and layer.
class X11WindowSystemTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The manager must be running before the layer is created; a layer that cannot reach the
    // display fails the test with its reason.
    if (UnderManager()) Display.StartWindowManager();
    Windows = CreateX11WindowSystem();
    ASSERT_TRUE(Windows->Available()) << Windows->UnavailableReason();
  }

  bool UnderManager() const { return GetParam(); }

  // Under a manager this returns only once the window has been framed.
  xcb_window_t Shown(const std::string& title) {
    const xcb_window_t window = Display.Create(Spec(title));
    Display.Map(window);
    return window;
  }

  // The layer's list of top-level windows, narrowed to the given ones, in the layer's order.
  std::vector<TWindowHandle> ListedAmong(const std::vector<xcb_window_t>& ours) {
    std::vector<TWindowHandle> listed = Windows->TopLevelWindows();
    // Windows of other clients, such as the manager's own, are dropped; the layer's order among
    // the rest is kept.
    std::erase_if(listed, [&](TWindowHandle w) {
      return std::find(ours.begin(), ours.end(), w) == ours.end();
    });
    return listed;
  }

  TTestDisplay Display;
  // Declared after Display, so the layer is destroyed before the display ends the manager and
  // disconnects.
  std::unique_ptr<TWindowSystem> Windows;
};

TEST_P(X11WindowSystemTest, ReadsEveryKindOfTopLevelWindow) {
  enum TShow { Never, Mapped, Minimised, Withdrawn };
  // Title, ClassName and Pid are the values the layer is expected to return, which can differ from
  // what the spec wrote.
  struct TCase {
    const char* Name;
    TWindowSpec Spec;
    TShow Show;
    std::string Title, ClassName;
    uint32_t Pid;
    bool Visible, IsMinimised;
  } cases[] = {
      {"shown, UTF-8 title", Spec("Passwort für Jürgen – 5 € 😀", "#32770", 4242), Mapped,
       "Passwort f\xFCr J\xFCrgen \x96 5 \x80 ?", "#32770", 4242, true, false},
      {"never shown", Spec("alice {decrypted}.txt - Editor", "Notepad"), Never,
       "alice {decrypted}.txt - Editor", "Notepad", 0, false, false},
      {"WM_NAME only, Latin-1", LegacySpec("Caf\xE9 \xA4\x85", "Caf\xE9"), Mapped, "Caf\xE9 \xA4?",
       "Caf\xE9", 0, true, false},
      {"title beyond 254 characters", Spec(std::string(250, 'a') + "äöüßéèê", "SkriboTest", 7),
       Mapped, std::string(250, 'a') + "\xE4\xF6\xFC\xDF", "SkriboTest", 7, true, false},
      {"minimised", Spec("min"), Minimised, "min", "SkriboTest", 0, true, true},
      {"withdrawn after being shown", Spec("gone"), Withdrawn, "gone", "SkriboTest", 0, false,
       false},
  };
  std::vector<xcb_window_t> made;
  // Minimised and withdrawn windows are first mapped, so they pass through the manager's hands
  // before their final state.
  for (const TCase& c : cases) {
    const xcb_window_t window = Display.Create(c.Spec);
    if (c.Show != Never) Display.Map(window);
    if (c.Show == Minimised) Display.Iconify(window);
    if (c.Show == Withdrawn) Display.Withdraw(window);
    made.push_back(window);
  }
  // One snapshot is taken after every window exists, so all cases are checked against the same
  // listing.
  const std::vector<TWindowHandle> listed = Windows->TopLevelWindows();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    const xcb_window_t window = made[i];
    // Each window is listed exactly once, as the client window itself; under a manager its frame
    // must not appear.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), window), 1);
    const xcb_window_t frame = Display.RootChildOf(window);
    if (frame != window) {
      EXPECT_EQ(std::count(listed.begin(), listed.end(), frame), 0);
    }
    EXPECT_EQ(Windows->WindowTitle(window), c.Title);
    EXPECT_EQ(Windows->WindowClassName(window), c.ClassName);
    // Windows given no _NET_WM_PID are expected to report 0.
    EXPECT_EQ(Windows->WindowProcessId(window), c.Pid);
    // A minimised window is expected to count as visible, while never-shown and withdrawn ones are
    // not.
    EXPECT_EQ(Windows->IsWindowVisible(window), c.Visible);
    EXPECT_EQ(Windows->IsWindowMinimised(window), c.IsMinimised);
  }
  if (UnderManager()) {
    EXPECT_NE(Display.RootChildOf(made[0]), made[0]) << "openbox should frame a shown window";
  }

  // After the destroy, every query on the gone window returns its empty value, and the close
  // request still reports success without making the layer unavailable.
  Display.Destroy(made[0]);
  // For example, with six cases, five of the test's windows remain listed.
  EXPECT_EQ(ListedAmong(made).size(), std::size(cases) - 1);
  EXPECT_EQ(Windows->WindowTitle(made[0]), "");
  EXPECT_EQ(Windows->WindowClassName(made[0]), "");
  EXPECT_EQ(Windows->WindowProcessId(made[0]), 0u);
  EXPECT_FALSE(Windows->IsWindowVisible(made[0]));
  EXPECT_TRUE(Windows->PostCloseRequest(made[0])) << "a gone window must not break the layer";
  EXPECT_TRUE(Windows->Available());
}

TEST_P(X11WindowSystemTest, ListsFromTheTopmostAndBringsForward) {
  // Mapped in the order a, b, c, so the newest window is on top and the topmost-first listing
  // reads c, b, a.
  const xcb_window_t a = Shown("a"), b = Shown("b"), c = Shown("c");
  // Never mapped; it is used below to check that bringing forward does not show it.
  const xcb_window_t hidden = Display.Create(Spec("hidden"));
  EXPECT_EQ(ListedAmong({a, b, c}), (std::vector<TWindowHandle>{c, b, a}));

  // a comes forward first and b after it, so the order ends with b on top, then a, then c; each
  // step waits until both the stacking and ForegroundWindow agree.
  for (xcb_window_t next : {a, b}) {
    ASSERT_TRUE(Windows->BringToForeground(next));
    EXPECT_TRUE(WaitFor([&] {
      const std::vector<TWindowHandle> order = ListedAmong({a, b, c});
      return !order.empty() && order.front() == next && Windows->ForegroundWindow() == next;
    })) << "window "
        << next << " did not come forward";
  }
  EXPECT_EQ(ListedAmong({a, b, c}), (std::vector<TWindowHandle>{b, a, c}));

  // Bringing forward does not show a window that its program hid; the requests are handled in
  // order, so once a later one has taken effect, this one has too.
  Windows->BringToForeground(hidden);
  Windows->BringToForeground(c);
  ASSERT_TRUE(WaitFor([&] { return Windows->ForegroundWindow() == c; }));
  // The layer's view and the display's own map state must both still say hidden.
  EXPECT_FALSE(Windows->IsWindowVisible(hidden));
  EXPECT_FALSE(Display.IsViewable(hidden));
}

TEST_P(X11WindowSystemTest, RestoresMinimisedWindows) {
  const xcb_window_t restored = Shown("restored"), raised = Shown("raised");
  Display.Iconify(restored);
  Display.Iconify(raised);
  ASSERT_TRUE(Windows->IsWindowMinimised(restored));

  // Restoring must leave the window unminimised, viewable and in Normal state, whether or not a
  // manager is there to do it.
  ASSERT_TRUE(Windows->RestoreWindow(restored));
  EXPECT_TRUE(WaitFor([&] {
    return !Windows->IsWindowMinimised(restored) && Display.IsViewable(restored) &&
           Display.WmState(restored) == XCB_ICCCM_WM_STATE_NORMAL;
  }));

  // Bringing a minimised window forward shows it as well, as the window managers do.
  ASSERT_TRUE(Windows->BringToForeground(raised));
  EXPECT_TRUE(WaitFor([&] {
    return !Windows->IsWindowMinimised(raised) && Display.IsViewable(raised) &&
           Windows->ForegroundWindow() == raised;
  }));
}

TEST_P(X11WindowSystemTest, PostsCloseRequestToTheWindowsProgram) {
  // One window is shown and one never mapped; both must receive the delete request.
  const xcb_window_t shown = Shown("editor");
  const xcb_window_t hidden = Display.Create(Spec("dialog"));
  for (xcb_window_t window : {shown, hidden}) {
    ASSERT_TRUE(Windows->PostCloseRequest(window));
    EXPECT_TRUE(Display.ReceivesDeleteRequest(window)) << "window " << window;
  }
}

// The name generator gives each instance the suffix NoWindowManager or Openbox in place of false
// and true.
INSTANTIATE_TEST_SUITE_P(, X11WindowSystemTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Openbox" : "NoWindowManager";
                         });

// Without a manager the focus is the only foreground there is; a focused inner window stands for
// its top-level window.
TEST(X11WindowSystemFocusTest, ForegroundIsTheTopLevelOfTheFocus) {
  // No manager runs here, so focus alone decides the foreground window.
  TTestDisplay display;
  std::unique_ptr<TWindowSystem> windows = CreateX11WindowSystem();
  const xcb_window_t window = display.Create(Spec("top"));
  display.Map(window);
  // A mapped window that does not hold the focus is not the foreground.
  EXPECT_EQ(windows->ForegroundWindow(), kNoWindow);
  // Focus goes to the inner window; the layer must answer with its top-level window.
  display.Focus(display.CreateChild(window));
  EXPECT_EQ(windows->ForegroundWindow(), window);
}

TEST(X11WindowSystemUnavailableTest, SaysWhyWithoutADisplay) {
  // DISPLAY is unset only while the layer is created and is put back at once, so the tests that
  // follow can still connect.
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  ::unsetenv("DISPLAY");
  const std::unique_ptr<TWindowSystem> unset = CreateX11WindowSystem();
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  EXPECT_NE(unset->UnavailableReason().find("DISPLAY"), std::string::npos)
      << unset->UnavailableReason();
  // A display name that the test expects to have no server behind it; the reason must name it.
  const std::unique_ptr<TWindowSystem> absent = CreateX11WindowSystem(":4711");
  EXPECT_NE(absent->UnavailableReason().find(":4711"), std::string::npos)
      << absent->UnavailableReason();
  // Every call on an unavailable layer returns its empty value or false instead of failing, here
  // with an arbitrary handle.
  for (TWindowSystem* windows : {unset.get(), absent.get()}) {
    EXPECT_FALSE(windows->Available());
    EXPECT_TRUE(windows->TopLevelWindows().empty());
    EXPECT_EQ(windows->WindowTitle(1), "");
    EXPECT_EQ(windows->ForegroundWindow(), kNoWindow);
    EXPECT_FALSE(windows->BringToForeground(1));
    EXPECT_FALSE(windows->RestoreWindow(1));
    EXPECT_FALSE(windows->PostCloseRequest(1));
  }
}

}  // namespace
}  // namespace skribo
