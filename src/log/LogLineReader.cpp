#include "log/LogLineReader.h"

#include <bit>
#include <cstring>

#include "common/UnitScan.h"
#include "common/WorkPoll.h"

namespace skribo {

TLogLineReader::TLogLineReader(std::string_view fileBytes) : FileSize(fileBytes.size()) {
  size_t mark = 0;
  Encoding = DetectEncoding(fileBytes, &mark);
  Bytes = fileBytes.substr(mark);
  const bool wide = Encoding == TTextEncoding::Utf16LE || Encoding == TTextEncoding::Utf16BE;
  UnitSize = wide ? 2 : 1;
  Count = Bytes.size() / UnitSize;  // an odd last byte of UTF-16 is no unit
}

// UTF-8 is scanned as bytes: every byte of a line break or a NUL stands for itself there, and an
// ill-formed sequence never reaches over one, so each line decodes on its own exactly as it does
// within the whole text.
char16_t TLogLineReader::UnitAt(size_t k) const {
  const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
  switch (Encoding) {
    case TTextEncoding::Utf16LE:
      return static_cast<char16_t>(p[2 * k] | p[2 * k + 1] << 8);
    case TTextEncoding::Utf16BE:
      return static_cast<char16_t>(p[2 * k] << 8 | p[2 * k + 1]);
    case TTextEncoding::Utf8:
      return p[k];
    case TTextEncoding::Ansi:
      break;
  }
  return FromWindows1252(p[k]);
}

bool TLogLineReader::IsLineSeparatorAt(size_t k) const {
  if (Encoding != TTextEncoding::Utf8) return k < Count && UnitAt(k) == 0x2028;
  return Bytes.substr(k, 3) == "\xE2\x80\xA8";
}

void TLogLineReader::Decode(std::u16string& line, size_t from, size_t to) const {
  if (Encoding == TTextEncoding::Utf8) {
    line = DecodeUtf8(Bytes.substr(from, to - from));
    return;
  }
  line.resize(to - from);
  if (Encoding == TTextEncoding::Utf16LE && std::endian::native == std::endian::little) {
    std::memcpy(line.data(), Bytes.data() + 2 * from, 2 * (to - from));
    return;
  }
  for (size_t k = from; k < to; ++k)
    line[k - from] = UnitAt(k);
}

// The first unit from k on that may end a line or the text, in a tight loop over the bytes: the
// usual way through a UTF-16LE file, which the general loop would take a unit at a time.
size_t TLogLineReader::SkipPlainUtf16LE(size_t k) const {
  const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
  if constexpr (std::endian::native == std::endian::little) {
#if !defined(__clang__)
    for (; k + 8 <= Count; k += 8) {
      TUnitLanes units;
      std::memcpy(&units, p + 2 * k, sizeof units);
      if (AnyLane((units <= u'\r') | (units == u'\u2028'))) break;
    }
#endif
  }
  for (; k < Count; ++k) {
    const unsigned high = p[2 * k + 1];
    if (high == 0 ? p[2 * k] <= u'\r' : high == 0x20 && p[2 * k] == 0x28) break;
  }
  return k;
}

bool TLogLineReader::Next(std::u16string& line) {
  if (Ended) return false;
  const char16_t separatorStart = Encoding == TTextEncoding::Utf8 ? 0xE2 : 0x2028;
  const size_t start = Position;
  for (size_t i = start; i < Count;) {
    if (Encoding == TTextEncoding::Utf16LE) i = SkipPlainUtf16LE(i);
    if (i >= Count) break;
    const char16_t c = UnitAt(i);
    if (c > u'\r' && c != separatorStart) {
      ++i;
      continue;
    }
    if (c == 0) {
      Count = i;
      break;
    }
    const bool separator = c == separatorStart && IsLineSeparatorAt(i);
    if (c != u'\r' && c != u'\n' && !separator) {
      ++i;
      continue;
    }
    Decode(line, start, i);
    TWorkPoll::Tick(i - start + 1);
    if (i < Count && UnitAt(i) == u'\r') ++i;
    if (i < Count && UnitAt(i) == u'\n') ++i;
    if (IsLineSeparatorAt(i)) i += Encoding == TTextEncoding::Utf8 ? 3 : 1;
    Position = i;
    return true;
  }
  Ended = true;
  if (start >= Count) return false;
  Decode(line, start, Count);
  Position = Count;
  return true;
}

double TLogLineReader::Consumed() const {
  if (FileSize == 0) return 1;
  return static_cast<double>(ConsumedBytes()) / static_cast<double>(FileSize);
}

}  // namespace skribo
