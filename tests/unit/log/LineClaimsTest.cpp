// Lines shared out between two threads: each line goes to exactly one of them.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "log/LineClaims.h"

namespace skribo {
namespace {

// Each count is shared between this thread, taking up to 3 lines from the front, and a second
// thread taking up to 5 from the back; count 0 leaves no line to claim at all.
TEST(LineClaims, EveryLineGoesToOneThreadAndTheWaitEndsWhenAllAreDone) {
  for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}, size_t{100003}}) {
    TLineClaims claims(count);
    std::vector<unsigned char> front(count), back(count);
    auto take = [&](bool fromFront, std::vector<unsigned char>& mine) {
      size_t from, to;
      while (fromFront ? claims.ClaimFront(3, from, to) : claims.ClaimBack(5, from, to)) {
        ASSERT_LT(from, to);
        ASSERT_LE(to - from, fromFront ? 3u : 5u);
        for (size_t i = from; i < to; ++i)
          ++mine[i];
        // Reports the lines just handled, so that WaitAllDone can tell when every claimed line is
        // finished.
        claims.Finished(to - from);
      }
    };
    std::thread other(take, false, std::ref(back));
    take(true, front);
    claims.WaitAllDone();
    other.join();
    // A sum of exactly 1 per line means no line was claimed twice and none was skipped.
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(front[i] + back[i], 1) << count << " " << i;
  }
}

}  // namespace
}  // namespace skribo
