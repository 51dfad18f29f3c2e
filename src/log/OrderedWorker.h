// Work on a stream of items done on a second thread while the caller goes on with the next ones.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace skribo {

// Runs work on every item put, on a thread of its own, and gives the items back in the order
// they came. Without a second processor (or a thread to be had), the work runs within Put on
// the caller's thread, with the same results. The work must touch nothing the caller uses
// meanwhile. Destroying the worker abandons the items not yet done and waits only for the one
// under way.
template <class T>
class TOrderedWorker {
 public:
  explicit TOrderedWorker(std::function<void(T&)> work) : Work(std::move(work)) {
    if (std::thread::hardware_concurrency() < 2) return;
    try {
      Thread = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      // No thread: the work is done in turn by the caller.
    }
  }

  ~TOrderedWorker() {
    if (!Thread.joinable()) return;
    {
      std::lock_guard lock(Mutex);
      Stopping = true;
    }
    Changed.notify_all();
    Thread.join();
  }

  TOrderedWorker(const TOrderedWorker&) = delete;
  TOrderedWorker& operator=(const TOrderedWorker&) = delete;

  void Put(T item) {
    ++Count;
    if (!Thread.joinable()) {
      Work(item);
      Done.push_back(std::move(item));
      return;
    }
    {
      std::lock_guard lock(Mutex);
      Waiting.push_back(std::move(item));
    }
    Changed.notify_all();
  }

  // The items put and not yet taken back.
  size_t InFlight() const { return Count; }

  // The oldest item not yet taken back, once done (at least one must be in flight). Rethrows
  // what the work raised on it.
  T Take() {
    std::unique_lock lock(Mutex, std::defer_lock);
    if (Thread.joinable()) {
      lock.lock();
      Changed.wait(lock, [this] { return !Done.empty() || Failure; });
      if (Done.empty()) std::rethrow_exception(Failure);
    }
    T item = std::move(Done.front());
    Done.pop_front();
    --Count;
    return item;
  }

 private:
  void Loop() {
    std::unique_lock lock(Mutex);
    while (true) {
      Changed.wait(lock, [this] { return Stopping || !Waiting.empty(); });
      if (Stopping) return;
      T item = std::move(Waiting.front());
      Waiting.pop_front();
      lock.unlock();
      try {
        Work(item);
      } catch (...) {
        lock.lock();
        Failure = std::current_exception();
        Changed.notify_all();
        return;
      }
      lock.lock();
      Done.push_back(std::move(item));
      Changed.notify_all();
    }
  }

  std::function<void(T&)> Work;
  size_t Count = 0;  // the caller's own
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<T> Waiting;
  std::deque<T> Done;
  std::exception_ptr Failure;
  bool Stopping = false;
  std::thread Thread;  // last: started once everything it uses is ready
};

}  // namespace skribo
