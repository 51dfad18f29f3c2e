// Work that takes each line on its own, shared between the calling thread and a second one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "log/LineClaims.h"

namespace skribo {

// The caller takes lines from the front and a second thread from the back, a batch at a time,
// so that the caller can pump its window and report progress between its batches. Without a
// second processor (or a thread to be had) the caller does every line. The work must touch
// nothing but its line and what belongs to the thread it runs on (onWorker tells which).
// Leaving Run early, by a false from progress or an exception, stops the second thread after
// its current line; it is gone once the object is.
class TSharedLineWork {
 public:
  using TWork = std::function<void(size_t line, bool onWorker)>;
  // Told the number of lines done by both threads after each of the caller's batches and while
  // it waits for the second thread's last one; false abandons the work.
  using TProgress = std::function<bool(size_t done)>;

  // With shared false the caller does every line, as it does without a second processor.
  TSharedLineWork(size_t count, TWork work, bool shared = true);
  ~TSharedLineWork();
  TSharedLineWork(const TSharedLineWork&) = delete;
  TSharedLineWork& operator=(const TSharedLineWork&) = delete;

  // True once every line is done; false when progress said to stop. Rethrows what the work
  // raised on the second thread.
  bool Run(const TProgress& progress);

  // Lines are claimed this many at a time.
  static constexpr size_t Batch = 64;

 private:
  void WorkerLoop();
  void Stop();

  size_t Count;
  TWork Work;
  TLineClaims Claims;
  std::atomic<size_t> Done = 0;
  std::atomic<bool> Stopping = false;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::exception_ptr Failure;  // under Mutex
  bool WorkerEnded = false;    // under Mutex
  std::thread Worker;          // last: started once everything it uses is ready
};

}  // namespace skribo
