/*
 * Finds a fixed UTF-16 text in another: patterns of up to sixteen units go to the library's find,
 * and longer ones go to a Knuth–Morris–Pratt scan over a border table that the constructor builds
 * once.
 */
#include "common/TextSearch.h"

#include "common/WorkPoll.h"

namespace skribo {

namespace {

// Up to this length the library's search costs at most this many comparisons per position.
constexpr size_t ShortSub = 16;

}  // namespace

TTextSearcher::TTextSearcher(std::u16string_view sub) : Sub(sub) {
  if (Sub.size() <= ShortSub) return;
  Border.assign(Sub.size() + 1, 0);
  size_t k = 0;
  for (size_t i = 1; i < Sub.size(); ++i) {
    while (k > 0 && Sub[i] != Sub[k])
      k = Border[k];
    if (Sub[i] == Sub[k]) ++k;
    Border[i + 1] = k;
  }
}

size_t TTextSearcher::Find(std::u16string_view s, size_t from) const {
  if (Border.empty()) return s.find(Sub, from);
  size_t k = 0;
  for (size_t i = from; i < s.size(); ++i) {
    // Every 4096 positions this hands a full batch to the thread's listener, so its Poll runs each
    // time.
    if ((i - from) % TWorkPoll::Batch == TWorkPoll::Batch - 1) TWorkPoll::Tick(TWorkPoll::Batch);
    while (k > 0 && s[i] != Sub[k])
      k = Border[k];
    if (s[i] == Sub[k]) ++k;
    if (k == Sub.size()) return i + 1 - k;
  }
  return std::u16string_view::npos;
}

}  // namespace skribo
