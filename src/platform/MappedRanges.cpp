#include "platform/MappedRanges.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace skribo {

namespace {

struct TRange {
  std::atomic<uintptr_t> Start = 0;  // 0 for a free slot, Reserved while one is being set
  std::atomic<size_t> Size = 0;
};

// No mapping starts there: mappings start on a page.
constexpr uintptr_t Reserved = 1;

std::array<TRange, 8> Ranges;
uintptr_t PageSize = 4096;
struct sigaction Previous {};

// Only what a signal handler may do: a new mapping of zeros over the page that faulted. A fault
// outside the guarded ranges goes back to the previous handling, which it meets again at once.
void OnBusError(int, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (const TRange& range : Ranges) {
    const uintptr_t start = range.Start.load(std::memory_order_acquire);
    if (start <= Reserved || address < start || address - start >= range.Size.load()) continue;
    void* page = reinterpret_cast<void*>(address & ~(PageSize - 1));
    if (::mmap(page, PageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED)
      return;
  }
  ::sigaction(SIGBUS, &Previous, nullptr);
}

void InstallHandler() {
  PageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &Previous);
}

}  // namespace

bool GuardMappedRange(const void* data, size_t size) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  for (TRange& range : Ranges) {
    // A slot is taken first, then given its size, and only then its start: the handler never
    // sees a start with another range's size.
    uintptr_t free = 0;
    if (!range.Start.compare_exchange_strong(free, Reserved)) continue;
    range.Size.store(size);
    range.Start.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
    return true;
  }
  return false;
}

void UnguardMappedRange(const void* data) {
  for (TRange& range : Ranges) {
    uintptr_t start = reinterpret_cast<uintptr_t>(data);
    if (!range.Start.compare_exchange_strong(start, Reserved)) continue;
    range.Size.store(0);
    range.Start.store(0);
    return;
  }
}

}  // namespace skribo
