#include "open/WaitUntil.h"

namespace skribo {

bool WaitUntil(const std::function<bool()>& condition, uint32_t interval, uint32_t timeout,
               TWaitClock& clock, const std::function<bool()>& stop) {
  const uint32_t start = clock.TickCount();
  for (;;) {
    // The elapsed time in unsigned arithmetic stays right when the tick count wraps; comparing
    // with start + timeout would give up at once near the wrap.
    if (static_cast<uint32_t>(clock.TickCount() - start) > timeout) return true;
    if (condition()) return false;
    clock.SleepAndProcessMessages(interval);
    if (stop && stop()) return true;
  }
}

}  // namespace skribo
