// A growing list of ascending 64-bit offsets kept in about four bytes each: a full offset for
// every group of entries and 32-bit distances from it within the group. Millions of lines in a
// big log would otherwise cost eight bytes apiece.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace skribo {

class TOffsetIndex {
 public:
  void Add(uint64_t offset) {
    if (Near.size() % GroupSize == 0) Bases.push_back(offset);
    const uint64_t distance = offset - Bases.back();
    if (distance > UINT32_MAX) throw std::length_error("a group of lines is larger than 4 GB");
    Near.push_back(static_cast<uint32_t>(distance));
  }
  size_t Size() const { return Near.size(); }
  uint64_t operator[](size_t i) const { return Bases[i / GroupSize] + Near[i]; }
  // The number of offsets at or below value (they ascend), by binary search.
  size_t CountAtOrBelow(uint64_t value) const {
    size_t low = 0, high = Near.size();
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      if ((*this)[middle] <= value)
        low = middle + 1;
      else
        high = middle;
    }
    return low;
  }
  void Clear() {
    std::vector<uint64_t>().swap(Bases);
    std::vector<uint32_t>().swap(Near);
  }

 private:
  static constexpr size_t GroupSize = 64;
  std::vector<uint64_t> Bases;
  std::vector<uint32_t> Near;
};

}  // namespace skribo
