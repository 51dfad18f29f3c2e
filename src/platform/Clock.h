// The program's clock for measuring intervals.
#pragma once

#include <cstdint>

namespace skribo {

// Milliseconds of a steady clock, wrapping at 2^32 like the system's tick counter.
uint32_t SteadyTickCount();

}  // namespace skribo
