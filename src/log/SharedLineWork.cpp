#include "log/SharedLineWork.h"

#include <chrono>
#include <system_error>

#include "common/WorkPoll.h"

namespace skribo {

namespace {

// While the caller waits for the second thread's last batch, its window gets a turn this often.
constexpr auto WaitSlice = std::chrono::milliseconds(5);

}  // namespace

TSharedLineWork::TSharedLineWork(size_t count, TWork work, bool shared)
    : Count(count), Work(std::move(work)), Claims(count) {
  if (!shared || count <= Batch || std::thread::hardware_concurrency() < 2) return;
  try {
    Worker = std::thread([this] { WorkerLoop(); });
  } catch (const std::system_error&) {
    // No thread: the caller does every line.
  }
}

TSharedLineWork::~TSharedLineWork() {
  Stop();
}

void TSharedLineWork::Stop() {
  Stopping = true;
  if (Worker.joinable()) Worker.join();
}

void TSharedLineWork::WorkerLoop() {
  size_t from, to;
  try {
    while (!Stopping && Claims.ClaimBack(Batch, from, to)) {
      // A stop is seen between any two lines: a batch of long ones may take a while.
      for (size_t i = from; i < to && !Stopping; ++i)
        Work(i, true);
      Done += to - from;
      Changed.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(Mutex);
    Failure = std::current_exception();
  }
  {
    std::lock_guard lock(Mutex);
    WorkerEnded = true;
  }
  Changed.notify_all();
}

bool TSharedLineWork::Run(const TProgress& progress) {
  if (!progress(Done)) return false;
  size_t from, to;
  while (Claims.ClaimFront(Batch, from, to)) {
    for (size_t i = from; i < to; ++i)
      Work(i, false);
    Done += to - from;
    if (!progress(Done)) return false;
  }
  // Every line is claimed; the second thread may still be on its last batch, or have failed.
  while (true) {
    {
      std::unique_lock lock(Mutex);
      Changed.wait_for(lock, WaitSlice, [this] { return Done == Count || WorkerEnded; });
      if (Failure) std::rethrow_exception(Failure);
    }
    if (!progress(Done)) return false;
    if (Done == Count) return true;
    // A poll of the window, which may abandon the load by an exception.
    TWorkPoll::Tick(TWorkPoll::Batch);
  }
}

}  // namespace skribo
