// Window texts from X11 properties into the narrow Windows-1252 form the callers compare.
#pragma once

#include <string>
#include <string_view>

namespace skribo {

// UTF-8 (_NET_WM_NAME, or a WM_NAME typed UTF8_STRING) as Windows-1252: one '?' per character
// the code page cannot hold, cut after kMaxWindowTextLength characters.
std::string Utf8ToWindowText(std::string_view utf8);

// ISO 8859-1 (a WM_NAME or WM_CLASS typed STRING) as Windows-1252, cut the same way.
std::string Latin1ToWindowText(std::string_view latin1);

}  // namespace skribo
