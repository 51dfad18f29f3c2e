/*
 * Reports the steady clock's milliseconds cut to 32 bits, so the count wraps about every 49.7
 * days.
 */
#include "platform/Clock.h"

#include <chrono>

namespace skribo {

uint32_t SteadyTickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace skribo
