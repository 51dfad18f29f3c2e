// Find over the whole text of a log's page, a chunk of it at a time, whatever the page's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "view/PageStore.h"

namespace skribo {

struct TLogMatch {
  uint64_t Position = 0;  // in the store's text
  size_t Block = 0;
  size_t Offset16 = 0;  // in UTF-16 units, within the block's text
  size_t Length16 = 0;
};

class TLogSearch {
 public:
  // needle is UTF-8; an empty needle finds nothing.
  // The text is read chunkBytes at a time.
  TLogSearch(const TPageStore& store, std::string_view needle, bool matchCase,
             uint64_t chunkBytes = DefaultChunkBytes);
  static constexpr uint64_t DefaultChunkBytes = 4 << 20;

  // The first match that starts at or after from (backward: the last that starts before from),
  // going round the end of the text to its other end when there is none on that side.
  std::optional<TLogMatch> Find(uint64_t from, bool backward) const;
  // The number of matches that start before position (matches may overlap).
  uint64_t CountBefore(uint64_t position) const;
  uint64_t CountAll() const { return CountBefore(Store.TextSize()); }

 private:
  std::optional<uint64_t> Forward(uint64_t from, uint64_t to) const;
  std::optional<uint64_t> Backward(uint64_t from, uint64_t to) const;
  TLogMatch Describe(uint64_t position) const;

  const TPageStore& Store;
  std::string Needle;
  bool Folded;
  uint64_t ChunkBytes;
};

}  // namespace skribo
