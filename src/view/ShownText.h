// The text a block of the page shows, as the log view's find and copy see it.
#pragma once

#include <string>
#include <string_view>

namespace skribo {

// Appends the text of block (one line of the page, "<div ...>...</div>" and its line end): tags
// and images left out, entities decoded, no-break spaces as blanks, the line end left out. The
// result is UTF-8 and has as many UTF-16 units as the block's text in the view.
void AppendShownText(std::string_view block, std::string& out);

// The same text as a browser copies it: without the plain blanks that frame the line, which
// the browser collapses.
void AppendCopiedText(std::string_view block, std::string& out);

// Appends text folded for a search that ignores case: each code point by simple case folding,
// kept as it is where its fold would take a different number of bytes, so that every position
// in the result is the same position in text.
void AppendFolded(std::string_view text, std::string& out);

// The number of UTF-16 units of UTF-8 text.
size_t Utf16Length(std::string_view utf8);

}  // namespace skribo
