// The converter's page of a log, taken in as it is written and kept for the log view: its head
// (up to and including the body's opening tag), its blocks (one line each), its tail, and the
// text each block shows, plain and folded for searches that ignore case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "view/OffsetIndex.h"
#include "view/SpillBuffer.h"

namespace skribo {

class TPageStore {
 public:
  // Below memoryLimit bytes each, the page and its text stay in memory; beyond, they go to
  // private temporary files.
  static constexpr size_t DefaultMemoryLimit = 16 << 20;
  explicit TPageStore(size_t memoryLimit = DefaultMemoryLimit);

  // The page in pieces cut anywhere, then Finish once after the last one.
  void Append(std::string_view piece);
  void Finish();

  const std::string& Head() const { return HeadBytes; }
  const std::string& Tail() const { return TailBytes; }
  size_t BlockCount() const { return BlockEnds.Size(); }
  uint64_t PageSize() const { return HeadBytes.size() + Blocks.Size() + TailBytes.size(); }
  // The bytes of blocks [first, last), exactly as the page has them.
  std::string BlockBytes(size_t first, size_t last) const;
  // The head, blocks [first, last) and the tail: a document of that part of the page.
  std::string Document(size_t first, size_t last) const;

  // All blocks' texts one after another, each followed by a line feed: a search never spans
  // two blocks. Folded holds the same text folded for searches that ignore case.
  // The text is made from the blocks after the page has arrived, so that it does not delay the
  // first screen: ExtendText makes it for some more blocks at a time, and the calls below first
  // make whatever is still missing.
  uint64_t TextSize() const;
  void ReadText(bool folded, uint64_t offset, size_t length, std::string& out) const;
  // Where block's text starts in that text; block == BlockCount() gives its end.
  uint64_t TextStart(size_t block) const;
  // The block whose text (or line feed) holds position.
  size_t BlockAtText(uint64_t position) const;
  // Makes the text of up to blocks more blocks; true once every block has its text.
  bool ExtendText(size_t blocks) const;
  bool HasText() const { return TextEnds.Size() == BlockCount(); }

 private:
  enum class TPart { Head, Body, Tail };
  void TakeLine(std::string_view line);
  void CompleteText() const { ExtendText(BlockCount()); }

  TPart Part = TPart::Head;
  std::string Partial;  // a line that has not ended yet
  std::string HeadBytes, TailBytes;
  TSpillBuffer Blocks;
  TOffsetIndex BlockEnds;
  // The text is derived from the blocks, made on demand.
  mutable TSpillBuffer Text, Folded;
  mutable TOffsetIndex TextEnds;
  mutable std::string Scratch, FoldedScratch;
};

}  // namespace skribo
