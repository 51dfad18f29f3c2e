// The page's body written block by block and handed over in pieces of whole lines.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "common/UnitScan.h"
#include "log/uLogProcess.h"

namespace skribo {

// The style element a line's class digit names.
inline int ElementOfDigit(char digit) {
  return digit <= '9' ? digit - '0' : digit - 'A' + 10;
}

template <class TEmit>
void WriteBlockOpening(TEmit&& emit, int element) {
  constexpr std::u16string_view Digits = u"0123456789";
  emit(u"<div class=\"Style");
  if (element >= 10) emit(u"1");
  emit(Digits.substr(static_cast<size_t>(element % 10), 1));
  emit(u"\">");
}

// Writes "<div class="StyleN"> text </div>" and CR LF through emit, with every pair of blanks of
// the block's text (its two framing blanks included) written as two no-break spaces, pairs taken
// left to right. The blanks keep the tags out of the first and last word, so the emoticon and
// link stages give the same result on the bare text as on the block. The parts never split a
// surrogate pair.
// The first "  " in text from from on, or npos: eight pairs of neighbours at a time, then every
// second unit, its neighbours looked at only when it is a blank.
inline size_t FindBlankPair(std::u16string_view text, size_t from) {
  size_t i = from;
#if !defined(__clang__)
  for (; i + 9 <= text.size(); i += 8) {
    TUnitLanes units, next;
    std::memcpy(&units, text.data() + i, sizeof units);
    std::memcpy(&next, text.data() + i + 1, sizeof next);
    if (AnyLane((units == u' ') & (next == u' '))) break;
  }
#endif
  for (++i; i < text.size(); i += 2) {
    if (text[i] != u' ') continue;
    if (text[i - 1] == u' ') return i - 1;
    if (i + 1 < text.size() && text[i + 1] == u' ') return i;
  }
  return std::u16string_view::npos;
}

template <class TEmit>
void WriteBlock(TEmit&& emit, int element, std::u16string_view text) {
  constexpr std::u16string_view Pair = u"&nbsp;&nbsp;";
  WriteBlockOpening(emit, element);
  if (text.empty()) {
    emit(Pair);
    emit(u"</div>\r\n");
    return;
  }
  if (text.front() == u' ') {
    emit(Pair);
    text.remove_prefix(1);
  } else {
    emit(u" ");
  }
  size_t from = 0;
  for (size_t p; (p = FindBlankPair(text, from)) != std::u16string_view::npos; from = p + 2) {
    emit(text.substr(from, p - from));
    emit(Pair);
  }
  std::u16string_view tail = text.substr(from);
  if (!tail.empty() && tail.back() == u' ') {
    emit(tail.substr(0, tail.size() - 1));
    emit(Pair);
  } else {
    emit(tail);
    emit(u" ");
  }
  emit(u"</div>\r\n");
}

// The block WriteBlock writes, for a text that comes in parts cut anywhere. Pairs are taken left
// to right within each run of blanks, so a blank is held back until the next unit shows whether
// it ends its run: an odd last blank of a run is written as a blank, of the text as a pair.
template <class TEmit>
class TBlockParts {
 public:
  TBlockParts(TEmit& emit, int element) : Emit(emit) { WriteBlockOpening(Emit, element); }

  void Write(std::u16string_view part) {
    if (!Started && !part.empty()) {
      Started = true;
      if (part.front() == u' ') {
        Emit(Pair);
        part.remove_prefix(1);
      } else {
        Emit(u" ");
      }
    }
    while (!part.empty()) {
      const size_t blank = part.find(u' ');
      if (blank != 0 && BlankHeld) {
        Emit(u" ");
        BlankHeld = false;
      }
      if (blank == std::u16string_view::npos) {
        Emit(part);
        return;
      }
      if (blank > 0) Emit(part.substr(0, blank));
      if (BlankHeld) Emit(Pair);
      BlankHeld = !BlankHeld;
      part.remove_prefix(blank + 1);
    }
  }

  void Finish() {
    Emit(!Started || BlankHeld ? Pair : std::u16string_view(u" "));
    Emit(u"</div>\r\n");
  }

 private:
  static constexpr std::u16string_view Pair = u"&nbsp;&nbsp;";
  TEmit& Emit;
  bool Started = false;
  bool BlankHeld = false;
};

// Gathers blocks as UTF-8 and hands them to the sink in pieces: a piece ends with the first
// whole block that brings it to pieceUnits UTF-16 units, so no piece splits a line, a tag, an
// entity or a surrogate pair. The style sheet opens the first piece; the tail is the last one.
// With lineCutUnits set, a block that brings a piece to that many units is also cut within,
// though never inside a tag or a surrogate pair, so that a long line is not held twice over.
class TPageWriter {
 public:
  TPageWriter(const TLogProcessor::TPageSink& sink, const TRecOptions& options, size_t pieceUnits,
              size_t lineCutUnits = 0)
      : Sink(sink),
        Out(EncodeUtf8(BuildStyleSheet(options))),
        PieceUnits(pieceUnits),
        LineCutUnits(lineCutUnits == 0 ? 0 : std::max(lineCutUnits, pieceUnits)) {}

  void AddBlock(int element, std::u16string_view text) {
    WriteBlock([this](std::u16string_view part) { Append(part); }, element, text);
    if (Units >= PieceUnits) Flush();
  }

  // The block of a text that make hands to its argument in parts, for a line too long to be
  // written whole first.
  template <class TMake>
  void AddBlockInParts(int element, TMake&& make) {
    auto append = [this](std::u16string_view part) { Append(part); };
    TBlockParts<decltype(append)> block(append, element);
    make([&block](std::u16string_view part) { block.Write(part); });
    block.Finish();
    if (Units >= PieceUnits) Flush();
  }

  void Finish() {
    if (Units > 0) Flush();
    Sink(EncodeUtf8(BuildDocumentTail()));
  }

 private:
  void Append(std::u16string_view part) {
    if (LineCutUnits == 0) {
      AppendUtf8(Out, part);
      Units += part.size();
      return;
    }
    while (!part.empty()) {
      size_t n = std::min(part.size(), LineCutUnits);
      if (n < part.size() && IsHighSurrogateUnit(part[n - 1])) ++n;
      const std::u16string_view slice = part.substr(0, n);
      AppendUtf8(Out, slice);
      Units += n;
      if (Units >= LineCutUnits && !IsHighSurrogateUnit(slice.back()) && !InTag()) Flush();
      part.remove_prefix(n);
    }
  }

  static bool IsHighSurrogateUnit(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

  // Whether the text written so far ends inside a tag. The log's own "<" and ">" are references
  // by now: each raw one opens or closes a tag, and the last of them in the output tells.
  bool InTag() const {
    const size_t last = Out.find_last_of("<>");
    return last == std::string::npos ? InTagBefore : Out[last] == '<';
  }

  void Flush() {
    if (LineCutUnits != 0) InTagBefore = InTag();
    Sink(Out);
    // A huge line leaves a huge buffer behind: give it back rather than keep it for small ones.
    if (Out.capacity() > 4 * TLogProcessor::PagePieceUnits) {
      std::string().swap(Out);
    } else {
      Out.clear();
    }
    Units = 0;
  }

  const TLogProcessor::TPageSink& Sink;
  std::string Out;
  size_t PieceUnits;
  size_t LineCutUnits;
  size_t Units = 0;
  // Whether the output handed over so far ended inside a tag.
  bool InTagBefore = false;
};

}  // namespace skribo
