// Mapped files that may be cut short by another program while they are read.
#pragma once

#include <cstddef>

namespace skribo {

// While a range of a mapped file is guarded, a page of it that the file no longer holds reads as
// zeros instead of stopping the program with a bus error. False, and nothing guarded, when the
// few ranges that can be guarded at once are all taken.
bool GuardMappedRange(const void* data, size_t size);
void UnguardMappedRange(const void* data);

}  // namespace skribo
