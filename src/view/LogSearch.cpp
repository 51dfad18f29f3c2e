/*
 * Searches a TPageStore's text for one needle, ChunkBytes at a time, reading either the plain or
 * the folded text. Forward and Backward scan a byte range; Find tries the side of the cursor first
 * and then wraps round; Describe turns a byte position into a block and UTF-16 offsets for the
 * view; CountBefore counts overlapping matches chunk by chunk.
 */
#include "view/LogSearch.h"

#include <string.h>

#include <algorithm>

#include "view/ShownText.h"

namespace skribo {

namespace {

const char* Search(std::string_view haystack, std::string_view needle) {
  return static_cast<const char*>(
      ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()));
}

}  // namespace

// Each chunk is read with the needle's length less one byte more, so that a match across two
// chunks is found in the first.
TLogSearch::TLogSearch(const TPageStore& store, std::string_view needle, bool matchCase,
                       uint64_t chunkBytes)
    : Store(store), Folded(!matchCase), ChunkBytes(std::max<uint64_t>(chunkBytes, 1)) {
  // Ignoring case, the needle is folded the same way as the store's folded text, which is then the
  // text searched.
  if (matchCase)
    Needle = needle;
  else
    AppendFolded(needle, Needle);
}

// The first match starting in [from, to).
std::optional<uint64_t> TLogSearch::Forward(uint64_t from, uint64_t to) const {
  if (Needle.empty()) return std::nullopt;
  const uint64_t size = Store.TextSize();
  std::string chunk;
  for (uint64_t at = from; at < to; at += ChunkBytes) {
    // Example with ChunkBytes 4 and a three-byte needle: the chunk at 0 reads bytes [0, 6), so a
    // match starting at 3 is still seen whole.
    const uint64_t end = std::min(size, std::min(at + ChunkBytes, to) + Needle.size() - 1);
    // Fewer bytes than the needle remain, so no match can start here or later.
    if (end < at + Needle.size()) break;
    chunk.clear();
    Store.ReadText(Folded, at, static_cast<size_t>(end - at), chunk);
    if (const char* hit = Search(chunk, Needle)) {
      const uint64_t position = at + static_cast<uint64_t>(hit - chunk.data());
      // Since memmem gives the first match in the chunk, a match at or past to means none lies in
      // the range.
      return position < to ? std::optional<uint64_t>(position) : std::nullopt;
    }
  }
  return std::nullopt;
}

// The last match starting in [from, to).
std::optional<uint64_t> TLogSearch::Backward(uint64_t from, uint64_t to) const {
  if (Needle.empty()) return std::nullopt;
  const uint64_t size = Store.TextSize();
  std::string chunk;
  for (uint64_t start = to; start > from;) {
    // Chunks walk down from to; each reads needle length less one byte past its start, so a match
    // starting just before start is whole in it.
    const uint64_t at = start - std::min(ChunkBytes, start - from);
    const uint64_t end = std::min(size, start + Needle.size() - 1);
    chunk.clear();
    Store.ReadText(Folded, at, static_cast<size_t>(end - at), chunk);
    const size_t hit = std::string_view(chunk).rfind(Needle);
    if (hit != std::string_view::npos) return at + hit;
    start = at;
  }
  return std::nullopt;
}

TLogMatch TLogSearch::Describe(uint64_t position) const {
  TLogMatch match;
  match.Position = position;
  match.Block = Store.BlockAtText(position);
  const uint64_t start = Store.TextStart(match.Block);
  std::string text;
  // Plain text is read: folding keeps byte lengths, so positions in the folded text are the same
  // in it.
  Store.ReadText(false, start, static_cast<size_t>(position - start + Needle.size()), text);
  match.Offset16 = Utf16Length(std::string_view(text).substr(0, position - start));
  match.Length16 = Utf16Length(std::string_view(text).substr(position - start));
  return match;
}

std::optional<TLogMatch> TLogSearch::Find(uint64_t from, bool backward) const {
  const uint64_t size = Store.TextSize();
  from = std::min(from, size);
  // Forward searches [from, size) and then [0, from); backward searches [0, from) and then [from,
  // size), taking the last match of each.
  std::optional<uint64_t> position = backward ? Backward(0, from) : Forward(from, size);
  if (!position) position = backward ? Backward(from, size) : Forward(0, from);
  if (!position) return std::nullopt;
  return Describe(*position);
}

uint64_t TLogSearch::CountBefore(uint64_t position) const {
  if (Needle.empty()) return 0;
  position = std::min(position, Store.TextSize());
  uint64_t count = 0;
  std::string chunk;
  for (uint64_t at = 0; at < position; at += ChunkBytes) {
    const uint64_t end =
        std::min(Store.TextSize(), std::min(at + ChunkBytes, position) + Needle.size() - 1);
    chunk.clear();
    Store.ReadText(Folded, at, static_cast<size_t>(end - at), chunk);
    // Starts in the overlap past limit belong to the next chunk and are counted there, so none is
    // counted twice.
    const uint64_t limit = std::min(ChunkBytes, position - at);  // starts counted in this chunk
    for (const char* hit = Search(chunk, Needle);
         hit && static_cast<uint64_t>(hit - chunk.data()) < limit;
         hit = Search(std::string_view(hit + 1, chunk.data() + chunk.size() - hit - 1), Needle))
      ++count;
  }
  return count;
}

}  // namespace skribo
