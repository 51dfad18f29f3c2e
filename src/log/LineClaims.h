// The lines of a chunk shared out between two threads a few at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace skribo {

// One thread takes lines from the front, the other from the back, each a batch at a time, so
// that whichever has time left does more; either can then wait until every line is done.
class TLineClaims {
 public:
  explicit TLineClaims(size_t count) : Count(count), Range(Pack(0, count)) {}

  // The next lines [from, to) from the front (back); false once none is left.
  bool ClaimFront(size_t batch, size_t& from, size_t& to) {
    uint64_t range = Range.load();
    do {
      from = Front(range);
      to = std::min(from + batch, Back(range));
      if (from >= to) return false;
    } while (!Range.compare_exchange_weak(range, Pack(to, Back(range))));
    return true;
  }
  bool ClaimBack(size_t batch, size_t& from, size_t& to) {
    uint64_t range = Range.load();
    do {
      to = Back(range);
      if (Front(range) >= to) return false;
      from = to - std::min(batch, to - Front(range));
    } while (!Range.compare_exchange_weak(range, Pack(Front(range), from)));
    return true;
  }

  // Claimed lines that are done with (or given up: they count as done all the same).
  void Finished(size_t lines) {
    Done.fetch_add(static_cast<uint32_t>(lines));
    Done.notify_all();
  }

  void WaitAllDone() const {
    for (uint32_t done = Done.load(); done < Count; done = Done.load())
      Done.wait(done);
  }

 private:
  static uint64_t Pack(size_t front, size_t back) {
    return static_cast<uint64_t>(back) << 32 | static_cast<uint32_t>(front);
  }
  static size_t Front(uint64_t range) { return static_cast<uint32_t>(range); }
  static size_t Back(uint64_t range) { return static_cast<size_t>(range >> 32); }

  size_t Count;
  std::atomic<uint64_t> Range;
  std::atomic<uint32_t> Done = 0;  // of the size the system waits on directly
};

}  // namespace skribo
