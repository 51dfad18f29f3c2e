// Finding the first UTF-16 unit of a kind, eight units at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace skribo {

// Eight units side by side: comparisons with it give a lane of all ones where they hold.
typedef uint16_t TUnitLanes __attribute__((vector_size(16)));
// Clang 14 crashes on comparisons of these lanes with a unit (the fuzzing build uses it), so
// under clang the scans go a unit at a time, with the same answers.

// Whether any lane of a comparison's result holds.
template <class TLanes>
bool AnyLane(const TLanes& lanes) {
  uint64_t halves[2];
  static_assert(sizeof lanes == sizeof halves);
  std::memcpy(halves, &lanes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The first unit from `from` on for which is(unit) holds, or npos. is takes a char16_t and
// TUnitLanes alike, written with == < > & | only (no && or ||), so that the long stretches
// without a hit take one step for eight units.
template <class TIs>
size_t FindUnit(std::u16string_view text, size_t from, TIs&& is) {
  size_t i = from;
#if !defined(__clang__)
  for (; i + 8 <= text.size(); i += 8) {
    TUnitLanes lanes;
    std::memcpy(&lanes, text.data() + i, sizeof lanes);
    if (AnyLane(is(lanes))) break;
  }
#endif
  for (; i < text.size(); ++i)
    if (is(text[i])) return i;
  return std::u16string_view::npos;
}

}  // namespace skribo
