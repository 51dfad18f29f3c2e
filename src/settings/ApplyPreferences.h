// Making the options take effect outside the record: always on top, the host add-on's
// truncation check, the shell extension's registration and the desktop's associations.
#pragma once

#include <string_view>

#include "prefs/uPreferences.h"
#include "settings/PreferencesUi.h"
#include "settings/ProgramPaths.h"

namespace skribo {

inline constexpr std::u16string_view ShellExtensionClassId =
    u"{34DA3EA6-FCDD-475E-BE2F-7D5CBD9D18B4}";

// Whether the shell extension is there to be registered: the one test that applying the options
// and the preferences dialog both make.
bool ShellExtensionPresent(const TProgramPaths& paths);

// Puts the main window on top or back, runs the truncation check (which may ask and change
// options.DontShowWarning), then, when the program's desktop definitions are there
// (paths.ShellExtensionFileName), removes its registration under HKEY_CLASSES_ROOT and registers
// it again for the file types whose flag is set, and does the same with the user's desktop
// associations (ApplyDesktopAssociations). What could not be done (a registry write refused, a
// switch of the host add-on left on, a desktop tool that failed) is shown through ui and the
// rest goes on.
void ApplyPreferences(TRecOptions& options, const TProgramPaths& paths, TPreferencesUi& ui);

}  // namespace skribo
