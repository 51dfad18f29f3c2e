// How the link stage splits a line into tokens and writes an anchor, for the stage itself and for
// a writer that links a long line as it writes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace skribo {

// Length of the "character" at the front (back) of s: an entity reference counts as one. *edge
// tells whether it is one that may begin or end a word.
size_t FrontCharLength(std::u16string_view s, bool* edge);
size_t BackCharLength(std::u16string_view s, bool* edge);

// The length of the tag at the front of s. The log's own "<" is "&lt;" by now, so a raw "<" is
// always a tag the page wrote; an anchor is taken whole, up to its "</a>", so that neither its
// address nor its text is ever linked again.
size_t TagLength(std::u16string_view s);

// The first prefix that links the token, or -1: 0 for an e-mail address, else a row of the link
// table. A token linked by one prefix is never taken by a later one, so the first match decides.
int LinkPrefixOf(std::u16string_view token);
// What goes before a bare host name in the target of a link of that row ("http://" for "www.").
std::u16string_view LinkTargetPrefix(int row);

// Emits the tokens of a piece without blanks or tags: its leading punctuation one character at a
// time, its word, and its trailing punctuation one character at a time.
template <typename TEmit>
void EmitPieceTokens(std::u16string_view piece, TEmit& emit) {
  bool edge = false;
  while (!piece.empty()) {
    size_t n = FrontCharLength(piece, &edge);
    if (edge) break;
    emit(piece.substr(0, n));
    piece.remove_prefix(n);
  }
  if (piece.empty()) return;
  size_t wordEnd = piece.size();
  while (true) {
    size_t n = BackCharLength(piece.substr(0, wordEnd), &edge);
    if (edge) break;
    wordEnd -= n;
  }
  emit(piece.substr(0, wordEnd));
  std::u16string_view rest = piece.substr(wordEnd);
  while (!rest.empty()) {
    size_t n = FrontCharLength(rest, &edge);
    emit(rest.substr(0, n));
    rest.remove_prefix(n);
  }
}

// Calls emit for every token of the line, in order: every tag, every blank, and the pieces between
// them split by EmitPieceTokens.
template <typename TEmit>
void ForEachLinkToken(std::u16string_view line, TEmit&& emit) {
  size_t nextTag = line.find(u'<');
  size_t i = 0;
  while (i < line.size()) {
    if (i == nextTag) {
      const size_t n = TagLength(line.substr(i));
      emit(line.substr(i, n));
      i += n;
      nextTag = line.find(u'<', i);
      continue;
    }
    size_t end = line[i] == u' ' ? i + 1 : std::min(line.find(u' ', i), nextTag);
    if (end == std::u16string_view::npos) end = line.size();
    EmitPieceTokens(line.substr(i, end - i), emit);
    i = end;
  }
}

// Emits the anchor of a word that LinkPrefixOf gave row (0 or more) for, in parts.
template <typename TEmit>
void EmitAnchor(TEmit&& emit, std::u16string_view word, int row, std::u16string_view target) {
  emit(u"<a href=\"");
  if (row == 0) {
    if (!word.starts_with(u"mailto:")) emit(u"mailto:");
    emit(word);
    emit(u"\">");
    emit(word);
    emit(u"</a>");
    return;
  }
  emit(LinkTargetPrefix(row));
  emit(word);
  emit(u"\" target=\"");
  emit(target);
  emit(u"\">");
  emit(word);
  emit(u"</a>");
}

}  // namespace skribo
