// Searching a text for a fixed text in time linear in both, whatever they hold.
#pragma once

#include <string_view>
#include <vector>

namespace skribo {

// Knuth–Morris–Pratt for long searched texts, where the library's search can compare almost
// the whole of it at every position; short ones use the library's search.
class TTextSearcher {
 public:
  explicit TTextSearcher(std::u16string_view sub);

  // The first occurrence at or after from, or npos; an empty sub occurs at from.
  size_t Find(std::u16string_view s, size_t from = 0) const;

 private:
  std::u16string_view Sub;
  std::vector<size_t> Border;  // for each prefix length, its longest proper border
};

}  // namespace skribo
