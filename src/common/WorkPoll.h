// Long work on one text tells whoever runs it how far it got, so that a window stays responsive.
#pragma once

#include <cstddef>

namespace skribo {

// The listener of the running thread is told of every Batch units of work; without one, a tick
// costs an addition. A listener may throw to abandon the work.
class TWorkPoll {
 public:
  static constexpr size_t Batch = 4096;

  static void Tick(size_t units) {
    TWorkPoll* poll = Current;
    if (poll == nullptr || (poll->Pending += units) < Batch) return;
    poll->Pending = 0;
    poll->Poll();
  }

  // The work gave the window its turn by other means (a progress report).
  static void GaveWay() {
    if (TWorkPoll* poll = Current) {
      poll->Pending = 0;
      poll->WindowHadTurn();
    }
  }

  TWorkPoll(const TWorkPoll&) = delete;
  TWorkPoll& operator=(const TWorkPoll&) = delete;

 protected:
  // Listens on this thread until destroyed.
  TWorkPoll() : Previous(Current) { Current = this; }
  virtual ~TWorkPoll() { Current = Previous; }

  virtual void Poll() = 0;
  virtual void WindowHadTurn() {}

 private:
  static inline thread_local TWorkPoll* Current = nullptr;
  TWorkPoll* Previous;
  size_t Pending = 0;
};

}  // namespace skribo
