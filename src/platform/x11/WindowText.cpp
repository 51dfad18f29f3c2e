/*
 * Converts UTF-8 or Latin-1 text into single-byte text through ToWindows1252, one output byte per
 * character, stopping once kMaxWindowTextLength bytes are written.
 */
#include "platform/x11/WindowText.h"

#include "common/TextCodec.h"
#include "platform/WindowSystem.h"

namespace skribo {

std::string Utf8ToWindowText(std::string_view utf8) {
  const std::u16string text = DecodeUtf8(utf8);
  std::string out;
  // Each pass adds exactly one byte, so checking the size first keeps the result at most
  // kMaxWindowTextLength bytes.
  for (size_t i = 0; i < text.size() && out.size() < kMaxWindowTextLength; ++i) {
    const char16_t c = text[i];
    // A character beyond the basic plane is one character, and one '?', not two.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
      out += '?';
      continue;
    }
    out += static_cast<char>(ToWindows1252(c));
  }
  return out;
}

std::string Latin1ToWindowText(std::string_view latin1) {
  std::string out;
  for (size_t i = 0; i < latin1.size() && out.size() < kMaxWindowTextLength; ++i) {
    // The cast through unsigned char keeps bytes above 0x7F from reaching ToWindows1252 as
    // negative values.
    out += static_cast<char>(ToWindows1252(static_cast<unsigned char>(latin1[i])));
  }
  return out;
}

}  // namespace skribo
