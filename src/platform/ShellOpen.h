// Opening addresses the way a user's desktop does: through xdg-open, or in a new window of the
// default web browser, which xdg-mime names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skribo {

// Hands url to the desktop (xdg-open); the result is not examined.
void OpenWithShell(const std::u16string& url);

// The executable of the desktop's default web browser (the handler of http: addresses, else of
// text/html), or empty when there is none or it cannot be found.
std::u16string GetDefaultBrowserPath();

// Starts the default browser with url as its argument; without a browser, OpenWithShell(url).
void OpenInNewBrowserWindow(const std::u16string& url);

// The program of a desktop entry's text: the first word of the Exec key of its
// "[Desktop Entry]" group, unquoted; empty without one.
std::u16string DesktopEntryProgram(std::string_view entryText);

// The full path of the desktop entry with that id in the "applications" folders of
// $XDG_DATA_HOME and $XDG_DATA_DIRS (their defaults when unset), in that order; empty when none
// holds it.
std::u16string FindDesktopEntry(std::u16string_view desktopId);

}  // namespace skribo
