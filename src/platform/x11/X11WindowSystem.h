// The window layer on X11 through xcb. Under Wayland it reaches the XWayland server named by
// DISPLAY, as every X11 client there does.
#pragma once

#include <memory>

#include "platform/WindowSystem.h"

namespace skribo {

// Connects to displayName, or to the display DISPLAY names when it is null. Without a display
// the result is there all the same and says why through UnavailableReason().
std::unique_ptr<TWindowSystem> CreateX11WindowSystem(const char* displayName = nullptr);

}  // namespace skribo
