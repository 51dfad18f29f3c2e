/*
 * Matches top-level windows by title and, optionally, by class, comparing everything as
 * Windows-1252 bytes. Searched texts go through ToWindowText. For case-blind searches, both the
 * searched text and each window's text also go through LowerWindowText. FindWindow walks
 * TopLevelWindows in the order given and returns the first window that passes the process, title
 * and class tests. The two public finders differ only in whether a class is given.
 */
#include "open/WindowSearch.h"

#include <optional>

#include "common/CaseFold.h"
#include "common/TextCodec.h"

namespace skribo {

namespace {

// Lower case within the code page: a letter whose lower case the code page cannot hold (the
// micro sign's Greek mu) stays as it is.
char LowerWindowChar(char c) {
  // Round trip: code-page byte to UTF-16 unit, fold, then back to the code page. For example, 'A'
  // folds to 'a' and comes back as 'a'.
  const char16_t folded = SimpleFoldUnit(FromWindows1252(static_cast<uint8_t>(c)));
  const uint8_t back = ToWindows1252(folded);
  // A '?' from ToWindows1252 is taken as real only when the input was '?' itself. Otherwise the
  // original byte is kept, so folding never turns a letter into '?'.
  return back == '?' && c != '?' ? c : static_cast<char>(back);
}

bool TextMatches(const std::string& windowText, const std::string& searched, bool exact) {
  return exact ? windowText == searched : windowText.find(searched) != std::string::npos;
}

// Shared by both public finders. An absent className means the class is never read or tested.
TWindowHandle FindWindow(TWindowSystem& windows, std::u16string_view title,
                         std::optional<std::u16string_view> className, bool caseSensitive,
                         bool exact, uint32_t processId) {
  std::string searchedTitle = ToWindowText(title);
  std::string searchedClass = className ? ToWindowText(*className) : std::string();
  if (!caseSensitive) {
    searchedTitle = LowerWindowText(std::move(searchedTitle));
    searchedClass = LowerWindowText(std::move(searchedClass));
  }
  for (TWindowHandle window : windows.TopLevelWindows()) {
    if (processId != 0 && windows.WindowProcessId(window) != processId) continue;
    std::string windowTitle = windows.WindowTitle(window);
    if (!caseSensitive) windowTitle = LowerWindowText(std::move(windowTitle));
    // The title is tested first, so a window whose title fails is never asked for its class.
    if (!TextMatches(windowTitle, searchedTitle, exact)) continue;
    if (className) {
      std::string windowClass = windows.WindowClassName(window);
      if (!caseSensitive) windowClass = LowerWindowText(std::move(windowClass));
      if (!TextMatches(windowClass, searchedClass, exact)) continue;
    }
    return window;
  }
  return kNoWindow;
}

}  // namespace

std::string LowerWindowText(std::string text) {
  for (char& c : text)
    c = LowerWindowChar(c);
  return text;
}

std::string ToWindowText(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A high surrogate followed by a low one is a single character outside the code page, so both
    // units become one '?'. A lone surrogate is handed to ToWindows1252 on its own.
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    if (pair) ++i;
    bytes.push_back(pair ? '?' : static_cast<char>(ToWindows1252(c)));
  }
  return bytes;
}

TWindowHandle FindWindowByTitle(TWindowSystem& windows, std::u16string_view text,
                                bool caseSensitive, bool exact, uint32_t processId) {
  return FindWindow(windows, text, std::nullopt, caseSensitive, exact, processId);
}

TWindowHandle FindWindowByTitleAndClass(TWindowSystem& windows, std::u16string_view title,
                                        std::u16string_view className, bool caseSensitive,
                                        bool exact, uint32_t processId) {
  return FindWindow(windows, title, className, caseSensitive, exact, processId);
}

std::string GetWindowClassName(TWindowSystem& windows, TWindowHandle window) {
  // kNoWindow is answered here, so the window system is never asked about it.
  return window == kNoWindow ? std::string() : windows.WindowClassName(window);
}

}  // namespace skribo
