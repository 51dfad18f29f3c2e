// The second thread of a streamed conversion: order and failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "log/OrderedWorker.h"

namespace skribo {
namespace {

TEST(OrderedWorker, GivesItemsBackInOrderAndRaisesTheWorksFailureInTurn) {
  TOrderedWorker<int> worker([](int& item) {
    if (item == 7) throw std::runtime_error("seven");
    item *= 10;
  });
  for (int k = 1; k <= 9; ++k)
    worker.Put(k);
  EXPECT_EQ(worker.InFlight(), 9u);
  for (int k = 1; k < 7; ++k)
    EXPECT_EQ(worker.Take(), 10 * k);
  EXPECT_THROW(worker.Take(), std::runtime_error);
}

}  // namespace
}  // namespace skribo
