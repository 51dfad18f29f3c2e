// Waiting on the GUI thread for something another program does, with the window kept responsive.
#pragma once

#include <cstdint>
#include <functional>

namespace skribo {

// Time as a wait sees it.
class TWaitClock {
 public:
  virtual ~TWaitClock() = default;
  // Milliseconds of a steady clock, wrapping at 2^32.
  virtual uint32_t TickCount() = 0;
  // Sleeps for milliseconds, then lets the window handle its pending events.
  virtual void SleepAndProcessMessages(uint32_t milliseconds) = 0;
};

// Tests condition at once and then after every interval milliseconds: false as soon as it holds,
// true when more than timeout milliseconds have passed since the start without it holding. A
// wait across the wrap of the tick count lasts as long as any other. stop, when given, is asked
// after every sleep: when it says so (the window is closing) the wait gives up at once, as if
// the time had run out.
bool WaitUntil(const std::function<bool()>& condition, uint32_t interval, uint32_t timeout,
               TWaitClock& clock, const std::function<bool()>& stop = {});

}  // namespace skribo
