/*
 * Splits the incoming page into lines and sorts each into head, blocks or tail, recording each
 * block's end in BlockEnds. The searchable text is made later and lazily: ExtendText decodes
 * batches of blocks into Text and Folded and records each block's text end in TextEnds. Every text
 * accessor first completes it.
 */
#include "view/PageStore.h"

#include <algorithm>

#include "view/ShownText.h"

namespace skribo {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// The blocks get the whole limit; the plain and folded text get half of it each.
TPageStore::TPageStore(size_t memoryLimit)
    : Blocks(memoryLimit), Text(memoryLimit / 2), Folded(memoryLimit / 2) {}

void TPageStore::Append(std::string_view piece) {
  while (!piece.empty()) {
    const size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      Partial.append(piece);
      return;
    }
    // Each line keeps its line feed, so the blocks are stored byte for byte.
    const std::string_view line = piece.substr(0, end + 1);
    piece.remove_prefix(end + 1);
    if (Partial.empty()) {
      TakeLine(line);
    } else {
      Partial.append(line);
      TakeLine(Partial);
      Partial.clear();
    }
  }
}

void TPageStore::Finish() {
  if (Partial.empty()) return;
  // The page's last line has no line end.
  TakeLine(Partial);
  Partial.clear();
}

// The head runs through the body's opening tag; lines up to the body's closing tag are blocks,
// and everything from that tag on is the tail.
void TPageStore::TakeLine(std::string_view line) {
  switch (Part) {
    case TPart::Head:
      HeadBytes.append(line);
      // The opening body line itself goes to the head, as does every line before it.
      if (StartsWith(line, "<body")) Part = TPart::Body;
      return;
    case TPart::Body:
      if (StartsWith(line, "</body")) {
        Part = TPart::Tail;
        TailBytes.append(line);
        return;
      }
      Blocks.Append(line);
      // BlockEnds holds cumulative ends: block k spans [BlockEnds[k-1], BlockEnds[k]) in Blocks.
      BlockEnds.Add(Blocks.Size());
      return;
    case TPart::Tail:
      TailBytes.append(line);
      return;
  }
}

bool TPageStore::ExtendText(size_t blocks) const {
  // The blocks are read back a batch at a time, so that a big page never sits in memory whole.
  constexpr size_t Batch = 4096;
  // Clamped to the blocks still without text, so asking for more than remain makes only those.
  const size_t end = TextEnds.Size() + std::min(blocks, BlockCount() - TextEnds.Size());
  while (TextEnds.Size() < end) {
    const size_t first = TextEnds.Size(), last = std::min(end, first + Batch);
    const std::string bytes = BlockBytes(first, last);
    // Offsets are relative to the batch's first block: with BlockEnds 10, 25, 40 and first 1, base
    // is 10 and block 1 is bytes [0, 15).
    const uint64_t base = first == 0 ? 0 : BlockEnds[first - 1];
    size_t from = 0;
    for (size_t block = first; block < last; ++block) {
      const size_t to = static_cast<size_t>(BlockEnds[block] - base);
      Scratch.clear();
      AppendShownText(std::string_view(bytes).substr(from, to - from), Scratch);
      Scratch += '\n';
      FoldedScratch.clear();
      // Folding keeps lengths, so Text and Folded stay the same size and TextEnds serves both.
      AppendFolded(Scratch, FoldedScratch);
      Text.Append(Scratch);
      Folded.Append(FoldedScratch);
      TextEnds.Add(Text.Size());
      from = to;
    }
  }
  return TextEnds.Size() == BlockCount();
}

uint64_t TPageStore::TextSize() const {
  CompleteText();
  return Text.Size();
}

uint64_t TPageStore::TextStart(size_t block) const {
  CompleteText();
  return block == 0 ? 0 : TextEnds[block - 1];
}

size_t TPageStore::BlockAtText(uint64_t position) const {
  CompleteText();
  // A position equal to a block's end falls in the next block: with ends 5 and 9, position 4 gives
  // 0 and position 5 gives 1.
  return TextEnds.CountAtOrBelow(position);
}

std::string TPageStore::BlockBytes(size_t first, size_t last) const {
  std::string out;
  if (first >= last) return out;
  const uint64_t from = first == 0 ? 0 : BlockEnds[first - 1];
  Blocks.Read(from, static_cast<size_t>(BlockEnds[last - 1] - from), out);
  return out;
}

std::string TPageStore::Document(size_t first, size_t last) const {
  std::string out = HeadBytes;
  out += BlockBytes(first, last);
  out += TailBytes;
  return out;
}

void TPageStore::ReadText(bool folded, uint64_t offset, size_t length, std::string& out) const {
  CompleteText();
  (folded ? Folded : Text).Read(offset, length, out);
}

}  // namespace skribo
