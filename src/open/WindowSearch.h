// Finding top-level windows by their title and class, as the host add-on's windows are found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/WindowSystem.h"

namespace skribo {

// The first top-level window, from the topmost down and hidden ones included, whose title
// matches text, or kNoWindow. Texts compare as Windows-1252: when caseSensitive is false both
// sides are lower-cased; exact asks for equality, otherwise text must occur within the title.
// processId 0 accepts any process, any other value only windows of that process.
TWindowHandle FindWindowByTitle(TWindowSystem& windows, std::u16string_view text,
                                bool caseSensitive, bool exact, uint32_t processId);

// The same, where the class name must match className in the same way as well.
TWindowHandle FindWindowByTitleAndClass(TWindowSystem& windows, std::u16string_view title,
                                        std::u16string_view className, bool caseSensitive,
                                        bool exact, uint32_t processId);

// The window's class name as Windows-1252 text, empty when it has none or is gone.
std::string GetWindowClassName(TWindowSystem& windows, TWindowHandle window);

// A text as the Windows-1252 bytes window texts are compared in: '?' for each character the code
// page cannot hold (a surrogate pair is one character).
std::string ToWindowText(std::u16string_view text);

// Window text in lower case within the code page, as the searches compare it without case.
std::string LowerWindowText(std::string text);

}  // namespace skribo
