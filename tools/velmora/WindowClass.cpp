// WM_CLASS straight on the native window through Qt's own X connection.
#include "WindowClass.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace velmora {

void SetWindowClass(QWidget& window, std::string_view instance, std::string_view className) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) throw std::runtime_error("the stand-in's windows need an X display");
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Two NUL-terminated strings, instance first (ICCCM).
  std::string value(instance);
  value += '\0';
  value += className;
  value += '\0';
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS,
                      XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()), value.data());
  xcb_flush(x11->connection());
}

}  // namespace velmora
