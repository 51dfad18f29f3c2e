#include "platform/x11/X11WindowSystem.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_set>

#include "platform/x11/WindowText.h"

namespace skribo {
namespace {

// Enough of a title property for kMaxWindowTextLength characters of UTF-8, in 32-bit units.
constexpr uint32_t kTextPropertyUnits = 1024;
// _NET_ACTIVE_WINDOW's source indication: a pager or the like, which window managers obey
// without their focus-stealing checks.
constexpr uint32_t kActivationFromPager = 2;

struct TProperty {
  xcb_atom_t Type = XCB_NONE;
  uint8_t Format = 0;
  std::string Bytes;
};

class TX11WindowSystem final : public TWindowSystem {
 public:
  explicit TX11WindowSystem(const char* displayName) {
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    if (!name || !*name) {
      Reason = "There is no X display: the variable DISPLAY is not set.";
      return;
    }
    int screenNumber = 0;
    Connection = xcb_connect(name, &screenNumber);
    if (xcb_connection_has_error(Connection)) {
      Reason = std::string("The X display \"") + name + "\" cannot be reached.";
      xcb_disconnect(Connection);
      Connection = nullptr;
      return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
      xcb_screen_next(&screens);
    Root = screens.data->root;
    if (!xcb_ewmh_init_atoms_replies(&Ewmh, xcb_ewmh_init_atoms(Connection, &Ewmh), nullptr)) {
      Reason = "The X display does not answer.";
      return;
    }
    EwmhReady = true;
    WmState = InternAtom("WM_STATE");
    WmProtocols = InternAtom("WM_PROTOCOLS");
    WmDeleteWindow = InternAtom("WM_DELETE_WINDOW");
  }

  ~TX11WindowSystem() override {
    if (EwmhReady) xcb_ewmh_connection_wipe(&Ewmh);
    if (Connection) xcb_disconnect(Connection);
  }

  std::string UnavailableReason() const override {
    if (!Reason.empty()) return Reason;
    if (xcb_connection_has_error(Connection)) return "The connection to the X display was lost.";
    return {};
  }

  std::vector<TWindowHandle> TopLevelWindows() override {
    if (!Available()) return {};
    // Other clients wait while the tree is read: a window manager that gives a client back to
    // the root (as when it is hidden) between two reads would otherwise leave it in neither the
    // root's list nor its old frame, and a window that exists would be reported gone.
    xcb_grab_server(Connection);
    struct TUngrab {
      xcb_connection_t* Connection;
      ~TUngrab() {
        xcb_ungrab_server(Connection);
        xcb_flush(Connection);
      }
    } ungrab{Connection};
    const std::vector<xcb_window_t> children = Children(Root);  // bottom to top
    // Ask for every child's WM_STATE at once rather than one round trip after another.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(children.size());
    for (xcb_window_t child : children)
      cookies.push_back(RequestWmState(child));
    std::vector<TWindowHandle> windows;
    windows.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
      const bool isClient = ReadWmState(cookies[i]).has_value();
      windows.push_back(isClient ? children[i] : ClientOf(children[i]));
    }
    std::reverse(windows.begin(), windows.end());
    OrderByManager(windows);
    return windows;
  }

  std::string WindowTitle(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return {};
    const std::optional<TProperty> netName =
        Property(window, Ewmh._NET_WM_NAME, Ewmh.UTF8_STRING, kTextPropertyUnits);
    if (netName && netName->Format == 8) return Utf8ToWindowText(netName->Bytes);
    const std::optional<TProperty> name =
        Property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTextPropertyUnits);
    if (!name || name->Format != 8) return {};
    if (name->Type == Ewmh.UTF8_STRING) return Utf8ToWindowText(name->Bytes);
    return Latin1ToWindowText(name->Bytes);
  }

  std::string WindowClassName(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return {};
    xcb_icccm_get_wm_class_reply_t reply;
    if (!xcb_icccm_get_wm_class_reply(Connection, xcb_icccm_get_wm_class(Connection, window),
                                      &reply, nullptr)) {
      return {};
    }
    std::string className = reply.class_name ? reply.class_name : "";
    xcb_icccm_get_wm_class_reply_wipe(&reply);
    return Latin1ToWindowText(className);
  }

  uint32_t WindowProcessId(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return 0;
    return Cardinal(window, Ewmh._NET_WM_PID, XCB_ATOM_CARDINAL).value_or(0);
  }

  bool IsWindowVisible(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return false;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        Connection, xcb_get_window_attributes(Connection, window), nullptr);
    if (!attributes) return false;
    const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    // A window manager may unmap a window it minimises; its program still shows it.
    return mapped || IsWindowMinimised(window);
  }

  bool IsWindowMinimised(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return false;
    return ReadWmState(RequestWmState(window)) == XCB_ICCCM_WM_STATE_ICONIC;
  }

  TWindowHandle ForegroundWindow() override {
    if (!Available()) return kNoWindow;
    if (WindowManagerRuns()) {
      if (auto active = Cardinal(Root, Ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW)) return *active;
    }
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr);
    if (!focus) return kNoWindow;
    const xcb_window_t focused = focus->focus;
    std::free(focus);
    if (focused == XCB_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT || focused == Root) {
      return kNoWindow;
    }
    const xcb_window_t topLevel = RootChildAbove(focused);
    if (topLevel == XCB_NONE) return kNoWindow;
    return ReadWmState(RequestWmState(topLevel)) ? topLevel : ClientOf(topLevel);
  }

  bool BringToForeground(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return false;
    if (WindowManagerRuns()) {
      SendToRoot(window, Ewmh._NET_ACTIVE_WINDOW, {kActivationFromPager, XCB_CURRENT_TIME, 0});
    } else {
      // Without a window manager nobody else shows a minimised window again; a hidden one
      // stays hidden, as its program wants.
      if (IsWindowMinimised(window)) ShowAsNormal(window);
      const uint32_t above = XCB_STACK_MODE_ABOVE;
      xcb_configure_window(Connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      if (IsViewable(window)) {
        xcb_set_input_focus(Connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
      }
    }
    return Sync();
  }

  bool RestoreWindow(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return false;
    if (!IsWindowMinimised(window)) return true;
    if (WindowManagerRuns()) {
      // Mapping asks the manager to take an iconic window back to the normal state.
      xcb_map_window(Connection, window);
    } else {
      ShowAsNormal(window);
    }
    return Sync();
  }

  bool PostCloseRequest(TWindowHandle window) override {
    if (!Available() || window == kNoWindow) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = WmProtocols;
    message.data.data32[0] = WmDeleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(Connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    return Sync();
  }

 private:
  xcb_atom_t InternAtom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, false, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
  }

  std::optional<TProperty> Property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                    uint32_t units) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, false, window, name, type, 0, units), nullptr);
    if (!reply) return std::nullopt;
    std::optional<TProperty> property;
    if (reply->type != XCB_NONE) {
      property = TProperty{reply->type, reply->format,
                           std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                       xcb_get_property_value_length(reply))};
    }
    std::free(reply);
    return property;
  }

  std::optional<uint32_t> Cardinal(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const std::optional<TProperty> property = Property(window, name, type, 1);
    if (!property || property->Format != 32 || property->Bytes.size() < 4) return std::nullopt;
    uint32_t value = 0;
    std::memcpy(&value, property->Bytes.data(), 4);
    return value;
  }

  xcb_get_property_cookie_t RequestWmState(xcb_window_t window) {
    return xcb_get_property(Connection, false, window, WmState, WmState, 0, 2);
  }

  // The state a window manager gave the window, none when it manages no such window.
  std::optional<uint32_t> ReadWmState(xcb_get_property_cookie_t cookie) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(Connection, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<uint32_t> state;
    if (reply->type == WmState && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4) {
      std::memcpy(&state.emplace(), xcb_get_property_value(reply), 4);
    }
    std::free(reply);
    return state;
  }

  std::vector<xcb_window_t> Children(xcb_window_t window) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, window), nullptr);
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree);
    std::vector<xcb_window_t> children(first, first + xcb_query_tree_children_length(tree));
    std::free(tree);
    return children;
  }

  // A reparenting window manager's frame holds the program's window somewhere inside: the
  // descendant that carries WM_STATE. A root child without one stands for itself.
  xcb_window_t ClientOf(xcb_window_t rootChild) {
    std::deque<xcb_window_t> pending(1, rootChild);
    while (!pending.empty()) {
      const std::vector<xcb_window_t> children = Children(pending.front());
      pending.pop_front();
      std::vector<xcb_get_property_cookie_t> cookies;
      for (xcb_window_t child : children)
        cookies.push_back(RequestWmState(child));
      std::optional<xcb_window_t> client;
      for (size_t i = 0; i < children.size(); ++i) {
        if (ReadWmState(cookies[i]) && !client) client = children[i];
      }
      if (client) return *client;
      pending.insert(pending.end(), children.begin(), children.end());
    }
    return rootChild;
  }

  xcb_window_t RootChildAbove(xcb_window_t window) {
    for (;;) {
      xcb_query_tree_reply_t* tree =
          xcb_query_tree_reply(Connection, xcb_query_tree(Connection, window), nullptr);
      if (!tree) return XCB_NONE;
      const xcb_window_t parent = tree->parent;
      std::free(tree);
      if (parent == Root) return window;
      if (parent == XCB_NONE) return XCB_NONE;
      window = parent;
    }
  }

  // The manager's stacking list orders the windows it manages; the others (hidden windows,
  // menus) keep their places from the tree.
  void OrderByManager(std::vector<TWindowHandle>& windows) {
    if (!WindowManagerRuns()) return;
    const std::optional<TProperty> stacking =
        Property(Root, Ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, UINT32_MAX / 4);
    if (!stacking || stacking->Format != 32) return;
    std::vector<TWindowHandle> managed(stacking->Bytes.size() / 4);
    std::memcpy(managed.data(), stacking->Bytes.data(), managed.size() * 4);
    const std::unordered_set<TWindowHandle> listed(windows.begin(), windows.end());
    std::erase_if(managed, [&](TWindowHandle w) { return !listed.contains(w); });
    std::reverse(managed.begin(), managed.end());  // topmost first
    const std::unordered_set<TWindowHandle> isManaged(managed.begin(), managed.end());
    auto next = managed.begin();
    for (TWindowHandle& window : windows) {
      if (isManaged.contains(window)) window = *next++;
    }
  }

  // A manager announces itself by a window that names itself in _NET_SUPPORTING_WM_CHECK; a
  // stale property left by a manager that has ended does not count.
  bool WindowManagerRuns() {
    const std::optional<uint32_t> check =
        Cardinal(Root, Ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW);
    return check && *check != XCB_NONE &&
           Cardinal(*check, Ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW) == check;
  }

  bool IsViewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        Connection, xcb_get_window_attributes(Connection, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
  }

  // Takes a minimised window back to the normal state when no manager runs to do it; WM_STATE is
  // then ours to keep.
  void ShowAsNormal(xcb_window_t window) {
    const uint32_t state[2] = {XCB_ICCCM_WM_STATE_NORMAL, XCB_NONE};
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, window, WmState, WmState, 32, 2, state);
    xcb_map_window(Connection, window);
  }

  void SendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(Connection, false, Root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  }

  // Waits until the server has handled what was sent, so that a caller that looks next sees its
  // effect, and drops the errors of requests on windows that were gone meanwhile.
  bool Sync() {
    std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(Connection))
      std::free(event);
    return Available();
  }

  xcb_connection_t* Connection = nullptr;
  xcb_window_t Root = XCB_NONE;
  xcb_ewmh_connection_t Ewmh{};
  bool EwmhReady = false;
  xcb_atom_t WmState = XCB_NONE, WmProtocols = XCB_NONE, WmDeleteWindow = XCB_NONE;
  std::string Reason;
};

}  // namespace

std::unique_ptr<TWindowSystem> CreateX11WindowSystem(const char* displayName) {
  return std::make_unique<TX11WindowSystem>(displayName);
}

}  // namespace skribo
