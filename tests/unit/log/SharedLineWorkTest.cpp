// Per-line work shared between the caller and a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "log/SharedLineWork.h"

namespace skribo {
namespace {

TEST(SharedLineWork, EveryLineIsDoneOnceAndTheProgressEndsAtTheCount) {
  for (size_t count :
       {size_t{0}, size_t{1}, TSharedLineWork::Batch, TSharedLineWork::Batch + 1, size_t{100003}}) {
    std::vector<std::atomic<int>> times(count);
    std::vector<size_t> reported;
    {
      TSharedLineWork work(count, [&](size_t i, bool) { ++times[i]; });
      EXPECT_TRUE(work.Run([&](size_t done) {
        reported.push_back(done);
        return true;
      }));
    }
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(times[i], 1) << count << " " << i;
    // The second thread starts with the object, so the first report may already count its
    // lines: the reports only grow, and the last one is the whole count.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), count);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end())) << count;
  }
}

// Stopped by its progress at once, the work does no line twice, and once the object is gone no
// line is being done any more.
TEST(SharedLineWork, AFalseProgressStopsBothThreads) {
  const size_t count = 200000;
  std::vector<std::atomic<int>> times(count);
  std::atomic<size_t> calls = 0;
  {
    // The second thread holds its first line until the stop is given: left alone, it could do
    // every line before the caller's first report.
    std::atomic<bool> stopGiven = false;
    TSharedLineWork work(count, [&](size_t i, bool onWorker) {
      while (onWorker && !stopGiven)
        std::this_thread::yield();
      ++times[i];
      ++calls;
    });
    EXPECT_FALSE(work.Run([&](size_t done) {
      if (done < TSharedLineWork::Batch) return true;
      stopGiven = true;
      return false;
    }));
  }
  const size_t after = calls;
  EXPECT_LT(after, count);
  for (size_t i = 0; i < count; ++i)
    ASSERT_LE(times[i], 1) << i;
  EXPECT_EQ(calls, after);
}

// Whichever thread meets the failing line, its exception comes out of Run.
TEST(SharedLineWork, AnExceptionOnEitherThreadComesOutOfRun) {
  const size_t count = 10000;
  for (size_t failing : {size_t{0}, count / 2, count - 1}) {
    TSharedLineWork work(count, [&](size_t i, bool) {
      if (i == failing) throw std::runtime_error("line");
    });
    EXPECT_THROW(work.Run([](size_t) { return true; }), std::runtime_error) << failing;
  }
}

}  // namespace
}  // namespace skribo
