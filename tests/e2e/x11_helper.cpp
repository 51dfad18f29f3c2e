// x11_helper: what the end-to-end scripts need of the X server that xdotool and xprop lack.
//
//   x11_helper clipboard    prints the CLIPBOARD selection as UTF-8 text (status 1: none)
//   x11_helper await-wm     returns once the running window manager frames new windows
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;

// The atom is interned with only_if_exists set to 0, so the server creates it if it does not exist
// yet. A failed round trip gives a null reply, and the result is then XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The next event, or nullptr once the deadline has passed.
xcb_generic_event_t* NextEvent(xcb_connection_t* c, TClock::time_point deadline) {
  // Events already queued are returned before any waiting. Otherwise it sleeps in poll on the
  // connection's socket for the time left and looks again, because a wakeup may bring part of an
  // event or none at all. A broken connection ends the wait just as the deadline does.
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(c)) return event;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    if (left <= 0 || xcb_connection_has_error(c)) return nullptr;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left));
  }
}

// Creates a 50 x 50 child of the root at 0,0 with the root visual, selecting only the given
// events. The window is left unmapped.
xcb_window_t CreateWindow(xcb_connection_t* c, xcb_screen_t* screen, uint32_t events) {
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {events};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 50, 50, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, values);
  return window;
}

int PrintClipboard(xcb_connection_t* c, xcb_screen_t* screen) {
  const xcb_window_t window = CreateWindow(c, screen, XCB_EVENT_MASK_PROPERTY_CHANGE);
  const xcb_atom_t target = Atom(c, "UTF8_STRING");
  const xcb_atom_t property = Atom(c, "X11_HELPER_CLIPBOARD");
  // Asks the CLIPBOARD owner to convert its contents to UTF8_STRING and store them in the property
  // on our window. The owner then answers with a SelectionNotify event.
  xcb_convert_selection(c, window, Atom(c, "CLIPBOARD"), target, property, XCB_CURRENT_TIME);
  xcb_flush(c);
  const auto deadline = TClock::now() + std::chrono::seconds(10);
  while (xcb_generic_event_t* event = NextEvent(c, deadline)) {
    // The top bit of response_type marks an event sent by another client through SendEvent, which
    // is how a selection owner delivers SelectionNotify. It is masked off before the type is
    // compared.
    const bool notified = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
    // A SelectionNotify whose property is None (0) means the owner refused or could not convert to
    // UTF8_STRING.
    const bool refused =
        notified && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property == 0;
    std::free(event);
    if (refused) return 1;
    if (!notified) continue;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, target, 0, 1 << 20), nullptr);
    if (!reply) return 1;
    const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  // Ten seconds passed, or the connection broke, before any SelectionNotify arrived.
  std::fprintf(stderr, "x11_helper: nobody answered for the clipboard\n");
  return 1;
}

// A window manager may name itself before it handles requests, and a window mapped in between is
// never taken: a probe is mapped again and again until it is reparented into a frame.
int AwaitWindowManager(xcb_connection_t* c, xcb_screen_t* screen) {
  // Selecting StructureNotify on the probe itself is what delivers the ReparentNotify sent when a
  // window manager moves it into a frame.
  const xcb_window_t probe = CreateWindow(c, screen, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  const auto deadline = TClock::now() + std::chrono::seconds(30);
  while (TClock::now() < deadline) {
    xcb_map_window(c, probe);
    xcb_flush(c);
    // Each map request is given at most 250 ms before it is repeated, and the wait never runs past
    // the overall 30 s deadline.
    const auto retry = std::min(deadline, TClock::now() + std::chrono::milliseconds(250));
    while (xcb_generic_event_t* event = NextEvent(c, retry)) {
      // A ReparentNotify back to the root does not count. Only a new parent other than the root is
      // taken as a frame.
      const bool framed =
          (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY &&
          reinterpret_cast<xcb_reparent_notify_event_t*>(event)->parent != screen->root;
      std::free(event);
      if (framed) {
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        return 0;
      }
    }
  }
  std::fprintf(stderr, "x11_helper: no window manager framed a window\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Anything but exactly one argument becomes the empty command and ends in the usage message with
  // status 2. This keeps it apart from status 1, which means a failed query.
  const std::string command = argc == 2 ? argv[1] : "";
  if (command != "clipboard" && command != "await-wm") {
    std::fprintf(stderr, "usage: x11_helper clipboard|await-wm\n");
    return 2;
  }
  // A null display name makes xcb use the DISPLAY environment variable. xcb_connect returns a
  // connection object even when it fails, so the error is tested rather than a null pointer.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "x11_helper: no X display\n");
    return 1;
  }
  // Only the first screen of the setup is used, for its root window and root visual.
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const int status =
      command == "clipboard" ? PrintClipboard(c, screen) : AwaitWindowManager(c, screen);
  xcb_disconnect(c);
  return status;
}
