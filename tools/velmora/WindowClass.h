// The X11 class of a top-level window, which the viewer uses to recognise the stand-in's windows.
#pragma once

#include <string_view>

class QWidget;

namespace velmora {

// Sets WM_CLASS of the widget's native window to instance and className, creating the native
// window when it has none yet. Qt gives every window of a program the same class; the dialog and
// the editor need classes of their own. Call before the window is shown.
void SetWindowClass(QWidget& window, std::string_view instance, std::string_view className);

}  // namespace velmora
