// A log file's lines, decoded and handed out one at a time.
#pragma once

#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "log/uLogProcess.h"

namespace skribo {

// Decodes a file's bytes by their byte-order mark and splits them into lines as it goes, so that
// neither the whole decoded text nor all its lines need be held at once. A line ends at CR, LF or
// U+2028, and the sequence CR LF U+2028 (each part optional, in that order) is one line break;
// the first NUL ends the text.
class TLogLineReader {
 public:
  explicit TLogLineReader(std::string_view fileBytes);

  // The next line into line; false, and line untouched, at the end of the text.
  bool Next(std::u16string& line);
  // The share of the file's bytes read so far, from 0 to 1.
  double Consumed() const;
  // The file's bytes read so far.
  size_t ConsumedBytes() const { return FileSize - Bytes.size() + Position * UnitSize; }

 private:
  char16_t UnitAt(size_t k) const;
  bool IsLineSeparatorAt(size_t k) const;
  size_t SkipPlainUtf16LE(size_t k) const;
  void Decode(std::u16string& line, size_t from, size_t to) const;

  std::string_view Bytes;  // the text after the byte-order mark
  size_t FileSize;
  TTextEncoding Encoding;
  size_t UnitSize;  // bytes per unit: 2 for UTF-16, else 1 (UTF-8 is scanned byte by byte)
  size_t Count;     // units in Bytes
  size_t Position = 0;
  bool Ended = false;
};

// The lines of a log with their continuation lines joined to them, as the stages take them.
class TJoinedLineReader {
 public:
  explicit TJoinedLineReader(std::string_view fileBytes) : Reader(fileBytes) {
    Ahead = Reader.Next(Following);
  }

  // The next joined line into line; false at the end of the text. The room line had goes to the
  // line after it, so that a caller who passes strings with room saves their allocation.
  bool Next(std::u16string& line) {
    if (!Ahead) return false;
    line.swap(Following);
    while ((Ahead = Reader.Next(Following)) && IsContinuationLine(Following))
      AppendContinuationLine(line, Following);
    return true;
  }
  // Whether another line follows the one Next gave.
  bool More() const { return Ahead; }
  const TLogLineReader& Lines() const { return Reader; }

 private:
  TLogLineReader Reader;
  std::u16string Following;
  bool Ahead;
};

}  // namespace skribo
