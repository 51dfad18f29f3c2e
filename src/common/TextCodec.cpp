/*
 * Converts between bytes and UTF-16 text. Decoding chooses an encoding from a leading byte-order
 * mark, which DetectEncoding also measures so that it is skipped. Without a mark, the bytes are
 * read as Windows-1252. UTF-8 decoding checks every sequence and replaces ill-formed parts. UTF-8
 * encoding copies the leading ASCII run directly and sizes the rest exactly before writing it.
 * Single bytes go to and from Windows-1252 through one table for 0x80 to 0x9F; all other bytes map
 * to the same code point.
 */
#include "common/TextCodec.h"
#include "common/UnitScan.h"

#include <array>
#include <cstring>

namespace skribo {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined bytes stand for themselves.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The caller must pass a code point up to U+10FFFF. For 0x1F600 the offset 0xF600 splits into D800
// + 0x3D and DC00 + 0x200.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

TTextEncoding DetectEncoding(std::string_view bytes, size_t* markLength) {
  // Bytes shorter than a mark compare unequal, so short input falls through to Ansi.
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  TTextEncoding encoding = TTextEncoding::Ansi;
  size_t length = 0;
  if (starts("\xFF\xFE")) {
    encoding = TTextEncoding::Utf16LE;
    length = 2;
  } else if (starts("\xFE\xFF")) {
    encoding = TTextEncoding::Utf16BE;
    length = 2;
  } else if (starts("\xEF\xBB\xBF")) {
    encoding = TTextEncoding::Utf8;
    length = 3;
  }
  // markLength may be null; with no mark it receives 0.
  if (markLength) *markLength = length;
  return encoding;
}

std::u16string DecodeText(std::string_view bytes) {
  size_t mark = 0;
  switch (DetectEncoding(bytes, &mark)) {
    case TTextEncoding::Utf16LE:
      return DecodeUtf16(bytes.substr(mark), false);
    case TTextEncoding::Utf16BE:
      return DecodeUtf16(bytes.substr(mark), true);
    case TTextEncoding::Utf8:
      return DecodeUtf8(bytes.substr(mark));
    case TTextEncoding::Ansi:
      break;
  }
  return DecodeWindows1252(bytes);
}

std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string out;
  // One unit per byte, so the output is sized in advance.
  out.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    out[i] = FromWindows1252(static_cast<uint8_t>(bytes[i]));
  return out;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  // A trailing odd byte is not decoded.
  out.resize(bytes.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned a = p[2 * i], b = p[2 * i + 1];
    // Units are copied as they are, without checking surrogate pairing: little-endian 41 00 gives
    // U+0041.
    out[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  return out;
}

// Ill-formed input gives one U+FFFD per maximal subpart of a sequence, as Unicode recommends.
std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    }
    int need;
    char32_t cp;
    unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are never valid and fall to the else branch.
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
      // E0 needs A0 or above to rule out overlong forms; ED stops at 9F to rule out surrogates.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
      // F0 needs 90 or above to rule out overlong forms; F4 stops at 8F to stay within U+10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      unsigned lower = k == 0 ? lo : 0x80, upper = k == 0 ? hi : 0xBF;
      if (j >= n || p[j] < lower || p[j] > upper) {
        ok = false;
        break;
      }
      // For C3 A9, cp goes from 0x03 to 0x03 << 6 | 0x29 = 0xE9.
      cp = cp << 6 | (p[j] & 0x3F);
    }
    if (ok) {
      AppendCodePoint(out, cp);
    } else {
      out.push_back(0xFFFD);
    }
    // On failure j stops at the offending byte, which is read again as a new lead: E2 82 41 gives
    // one U+FFFD and then "A".
    i = j;
  }
  return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
  const size_t n = text.size();
  // The leading ASCII, often the whole text, is copied across as it is found.
  const size_t start = out.size();
  // Assumes one byte per unit until a non-ASCII unit shows otherwise.
  out.resize(start + n);
  char* p = out.data() + start;
  size_t ascii = 0;
  // Eight units at a time while all are ASCII.
  typedef uint8_t TByteLanes __attribute__((vector_size(8)));
  for (; ascii + 8 <= n; ascii += 8) {
    TUnitLanes units;
    std::memcpy(&units, text.data() + ascii, sizeof units);
    // A block holding any non-ASCII unit ends the fast loop; the unit loop below then finds
    // exactly where ASCII ends.
    if (AnyLane(units >= 0x80)) break;
    const TByteLanes bytes = __builtin_convertvector(units, TByteLanes);
    std::memcpy(p + ascii, &bytes, sizeof bytes);
  }
  for (; ascii < n && text[ascii] < 0x80; ++ascii)
    p[ascii] = static_cast<char>(text[ascii]);
  if (ascii == n) return;
  // The rest is sized exactly first, so that a large text is written in place without regrowing.
  size_t bytes = n;
  for (size_t i = ascii; i < n; ++i) {
    const char16_t c = text[i];
    if (c < 0x80) continue;
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
      bytes += 2;  // four bytes for two units
      ++i;
    } else {
      bytes += c < 0x800 ? 1 : 2;
    }
  }
  out.resize(start + bytes);
  // The resize may move the buffer, so p is taken again.
  p = out.data() + start + ascii;
  for (size_t i = ascii; i < n; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    if (IsHighSurrogate(text[i]) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      // A lone surrogate is written as U+FFFD.
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | c >> 6);
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | c >> 12);
      *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | c >> 18);
      *p++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  // Only a first guess; AppendUtf8 resizes to the exact size itself.
  out.reserve(text.size() + text.size() / 4);
  AppendUtf8(out, text);
  return out;
}

std::string EncodeUtf16LEWithBom(std::u16string_view text) {
  std::string out;
  out.reserve(2 + 2 * text.size());
  out += "\xFF\xFE";
  for (char16_t c : text) {
    // Low byte first, after the FF FE mark.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

char16_t FromWindows1252(uint8_t b) {
  // Only 0x80 to 0x9F go through the table.
  return b >= 0x80 && b <= 0x9F ? Cp1252High[b - 0x80] : static_cast<char16_t>(b);
}

uint8_t ToWindows1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
  // Other characters are looked up in the table by linear search; a character not found becomes
  // "?".
  for (size_t i = 0; i < Cp1252High.size(); ++i)
    if (Cp1252High[i] == c) return static_cast<uint8_t>(0x80 + i);
  return '?';
}

}  // namespace skribo
