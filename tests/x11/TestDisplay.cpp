/*
 * Drives the test's X display as an ordinary client through xcb: it creates top-level windows with
 * the ICCCM and EWMH properties programs set, maps, withdraws, minimises and destroys them, and
 * reads back their state, parents and focus. Each change is followed by a round trip, so the
 * server has handled it before the test looks. WaitFor is the only reader of the connection's
 * events; it wakes on them, records client messages by window and re-checks its condition. Other
 * methods use it whenever a window manager must act first. The manager is a spawned child process,
 * counted ready only once it has framed a probe window; the destructor ends it.
 */
#include "x11/TestDisplay.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

// The spawned window manager inherits the test's own environment through this, DISPLAY included,
// so it runs on the same display.
extern char** environ;

namespace skribo::test {
namespace {

// What a window manager says and does reaches the test as these events; every wait wakes on them.
constexpr uint32_t kWindowEvents =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
// On the root, property changes carry the manager's announcements and substructure events carry
// the mapping and reparenting of top-level windows, so waits also wake on those.
constexpr uint32_t kRootEvents =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

// The display whose connection WaitFor polls; set by the constructor and cleared by the
// destructor, so only one display at a time is watched.
TTestDisplay* Current = nullptr;
// Windows that have received any client message, filled while WaitFor drains events; membership is
// by window only, whatever the message type.
std::set<xcb_window_t> DeleteRequests;

// Failures of the display helpers become exceptions that end the test with the given text.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

// Checks the condition whenever an event arrives, and at least every 50 ms for effects that send
// the test none (a process that ends).
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  // With timeoutMs 5000 and no event arriving, the loop wakes about 100 times at 50 ms each before
  // giving up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // Without a display there is nothing to wait on, so the condition gets one last check and the
    // call returns at once.
    if (!Current) return condition();
    // Requests the condition may have queued are sent before sleeping, or their effects could
    // never arrive.
    xcb_flush(Current->Connection);
    pollfd fd{xcb_get_file_descriptor(Current->Connection), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::min<long>(left, 50)));
    // The queue is drained completely so one wake handles every event that came in; each event is
    // malloc'd by xcb and freed here.
    while (xcb_generic_event_t* event = xcb_poll_for_event(Current->Connection)) {
      // The mask drops the bit X sets on events sent with SendEvent, so synthetic client messages
      // count too.
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        DeleteRequests.insert(message->window);
      }
      std::free(event);
    }
  }
}

// The connection uses the DISPLAY environment variable; failure throws before any other member is
// used.
TTestDisplay::TTestDisplay() {
  Connection = xcb_connect(nullptr, nullptr);
  Check(!xcb_connection_has_error(Connection), "no X display for the test");
  // The first screen's root is taken as the display's only root.
  Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
  xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &kRootEvents);
  // The round trip makes the root event selection take effect before a wait can depend on it.
  Flush();
  Current = this;
  // Requests recorded for an earlier display would otherwise satisfy ReceivesDeleteRequest for a
  // reused window id.
  DeleteRequests.clear();
}

// The manager is terminated and reaped so no process outlives the test or runs on into the next
// one.
TTestDisplay::~TTestDisplay() {
  if (ManagerPid > 0) {
    ::kill(ManagerPid, SIGTERM);
    ::waitpid(ManagerPid, nullptr, 0);
  }
  // Cleared before disconnecting so a later WaitFor cannot poll a closed connection.
  Current = nullptr;
  xcb_disconnect(Connection);
}

// One round trip per call; the atom is created if the server does not know the name yet.
xcb_atom_t TTestDisplay::Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      Connection, xcb_intern_atom(Connection, false, std::strlen(name), name), nullptr);
  Check(reply, "InternAtom");
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// GetInputFocus is a request with a reply; since the server handles requests in order, having that
// reply means every earlier request has been processed.
void TTestDisplay::Flush() {
  std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
}

xcb_window_t TTestDisplay::Create(const TWindowSpec& spec) {
  const xcb_window_t window = xcb_generate_id(Connection);
  // Every window is 200 by 100 at 10,10 on the root and selects the events that wake WaitFor.
  xcb_create_window(Connection, XCB_COPY_FROM_PARENT, window, Root, 10, 10, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                    &kWindowEvents);
  // The name is written whenever UseNetWmName is set, even when NetWmName is empty.
  if (spec.UseNetWmName) {
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                        Atom("UTF8_STRING"), 8, spec.NetWmName.size(), spec.NetWmName.data());
  }
  if (!spec.WmName.empty()) {
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, spec.WmName.size(), spec.WmName.data());
  }
  // WM_CLASS holds the instance, then the class, each ended by a NUL, so the length includes both
  // terminators.
  const std::string wmClass = spec.Instance + '\0' + spec.ClassName + '\0';
  xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                      8, wmClass.size(), wmClass.data());
  if (spec.Pid) {
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &*spec.Pid);
  }
  // Listing WM_DELETE_WINDOW in WM_PROTOCOLS makes the window one that accepts close requests as
  // client messages.
  const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
  xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, window, Atom("WM_PROTOCOLS"),
                      XCB_ATOM_ATOM, 32, 1, &deleteWindow);
  Flush();
  return window;
}

void TTestDisplay::Map(xcb_window_t window) {
  xcb_map_window(Connection, window);
  Flush();
  if (ManagerPid > 0) {
    // Taken means the manager set WM_STATE to Normal, the window is viewable and it has been
    // reparented into a frame; the limit is 30 seconds.
    const bool taken = WaitFor(
        [&] {
          return WmState(window) == XCB_ICCCM_WM_STATE_NORMAL && IsViewable(window) &&
                 RootChildOf(window) != window;
        },
        30000);
    // The failure text shows each condition; the state reads 99 when WM_STATE is absent, and the
    // last figure is the manager's pid once it has ended, 0 while it runs.
    Check(taken, ("the window manager did not take the window: state " +
                  std::to_string(WmState(window).value_or(99)) + ", viewable " +
                  std::to_string(IsViewable(window)) + ", framed " +
                  std::to_string(RootChildOf(window) != window) + ", openbox ended " +
                  std::to_string(::waitpid(ManagerPid, nullptr, WNOHANG)))
                     .c_str());
  }
}

void TTestDisplay::Withdraw(xcb_window_t window) {
  xcb_unmap_window(Connection, window);
  // As ICCCM requires for withdrawing, a synthetic UnmapNotify goes to the root, since a manager
  // may not learn of the unmap otherwise.
  xcb_unmap_notify_event_t notify{};
  notify.response_type = XCB_UNMAP_NOTIFY;
  notify.event = Root;
  notify.window = window;
  xcb_send_event(Connection, false, Root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&notify));
  Flush();
  if (ManagerPid > 0) {
    // Under a manager, the window is done with once it is a direct root child again and its state
    // is no longer Normal; a missing WM_STATE also counts.
    Check(WaitFor([&] {
            return RootChildOf(window) == window && WmState(window) != XCB_ICCCM_WM_STATE_NORMAL;
          }),
          "the window manager did not let the window go");
  }
}

void TTestDisplay::Iconify(xcb_window_t window) {
  if (ManagerPid > 0) {
    // ICCCM's WM_CHANGE_STATE request, sent to the root with IconicState as its first datum, asks
    // the manager to minimise the window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_CHANGE_STATE");
    message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(Connection, false, Root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    Flush();
    Check(WaitFor([&] { return WmState(window) == XCB_ICCCM_WM_STATE_ICONIC; }),
          "the window manager did not minimise the window");
  } else {
    // Without a manager the test plays its part: WM_STATE becomes Iconic with no icon window, and
    // the window is unmapped.
    const uint32_t state[2] = {XCB_ICCCM_WM_STATE_ICONIC, XCB_NONE};
    const xcb_atom_t wmState = Atom("WM_STATE");
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
    xcb_unmap_window(Connection, window);
    Flush();
  }
}

xcb_window_t TTestDisplay::CreateChild(xcb_window_t parent) {
  const xcb_window_t child = xcb_generate_id(Connection);
  // A 50 by 50 inner window selecting no events, mapped straight away; it serves as a focus target
  // inside a top-level window.
  xcb_create_window(Connection, XCB_COPY_FROM_PARENT, child, parent, 5, 5, 50, 50, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_map_window(Connection, child);
  Flush();
  return child;
}

void TTestDisplay::Focus(xcb_window_t window) {
  xcb_set_input_focus(Connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  Flush();
}

void TTestDisplay::Destroy(xcb_window_t window) {
  xcb_destroy_window(Connection, window);
  Flush();
}

// The state is the first 32-bit value of WM_STATE; nullopt when there is no reply or the property
// is absent, of another format or shorter than four bytes.
std::optional<uint32_t> TTestDisplay::WmState(xcb_window_t window) {
  const xcb_atom_t wmState = Atom("WM_STATE");
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      Connection, xcb_get_property(Connection, false, window, wmState, wmState, 0, 2), nullptr);
  std::optional<uint32_t> state;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
    std::memcpy(&state.emplace(), xcb_get_property_value(reply), 4);
  }
  std::free(reply);
  return state;
}

bool TTestDisplay::IsViewable(xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      Connection, xcb_get_window_attributes(Connection, window), nullptr);
  // A failed query, such as one for a destroyed window, counts as not viewable.
  const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  return viewable;
}

// Walks up the parents until the next one is the root; a window reparented into frame F whose
// parent is the root gives F, and an unframed top-level window gives itself.
xcb_window_t TTestDisplay::RootChildOf(xcb_window_t window) {
  for (;;) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, window), nullptr);
    // A window that no longer exists gives XCB_NONE.
    if (!tree) return XCB_NONE;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == Root || parent == XCB_NONE) return window;
    window = parent;
  }
}

// Searches the root's current list of children rather than walking up from the window, so it also
// works for a frame whose client has gone.
bool TTestDisplay::IsRootChild(xcb_window_t window) {
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Root), nullptr);
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  const bool found = std::find(children, children + xcb_query_tree_children_length(tree), window) !=
                     children + xcb_query_tree_children_length(tree);
  std::free(tree);
  return found;
}

bool TTestDisplay::ReceivesDeleteRequest(xcb_window_t window) {
  // Uses WaitFor's default limit of five seconds; requests recorded before the call already count.
  return WaitFor([&] { return DeleteRequests.contains(window); });
}

void TTestDisplay::StartWindowManager() {
  const char* argv[] = {"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml",
                        nullptr};
  // The manager is looked up on PATH, with session management off and a fixed configuration file.
  Check(::posix_spawnp(&ManagerPid, "openbox", nullptr, nullptr, const_cast<char**>(argv),
                       environ) == 0,
        "openbox cannot be started (apt-get install openbox)");
  bool ended = false;
  const bool started = WaitFor(
      [&] {
        // waitpid reaps the manager if it has exited, which would otherwise leave the wait running
        // for ten seconds.
        ended = ::waitpid(ManagerPid, nullptr, WNOHANG) == ManagerPid;
        return ended || WindowManagerRuns();
      },
      10000);
  // An exited and reaped manager must not be killed or waited for again by the destructor.
  if (ended) ManagerPid = -1;
  Check(started && !ended, "openbox did not start");
  // openbox announces itself before it handles requests, and a window mapped in between is never
  // taken. So a probe window is mapped, again and again, until openbox frames it.
  TWindowSpec probeSpec;
  probeSpec.NetWmName = "probe";
  const xcb_window_t probe = Create(probeSpec);
  const auto taken = [&] {
    return WmState(probe) == XCB_ICCCM_WM_STATE_NORMAL && RootChildOf(probe) != probe;
  };
  // Each attempt maps the probe again and gives the manager 250 ms to frame it, for up to 20
  // seconds in all.
  const bool ready = WaitFor(
      [&] {
        xcb_map_window(Connection, probe);
        Flush();
        return WaitFor(taken, 250);
      },
      20000);
  Check(ready, "openbox never took a window");
  // The frame is read before the probe is destroyed, since afterwards its parents can no longer be
  // queried.
  const xcb_window_t frame = RootChildOf(probe);
  Destroy(probe);
  // The probe's frame goes with it; until then it would stand among the test's windows.
  Check(WaitFor([&] { return !IsRootChild(frame); }), "openbox kept the probe's frame");
}

bool TTestDisplay::WindowManagerRuns() {
  const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      Connection, xcb_get_property(Connection, false, Root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  // The check property is a single window id, four bytes long; only its presence is tested, not
  // the window it names.
  const bool runs = reply && xcb_get_property_value_length(reply) == 4;
  std::free(reply);
  return runs;
}

}  // namespace skribo::test
