// The progress of a piece of work done on another thread: the working thread
// writes it through WorkProgress, the window's thread reads it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform.h"

// How long a piece of work goes on before its progress window shows.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

class SharedProgress : public WorkProgress {
 public:
  void Stage(const std::string& text, std::uint64_t totalBytes, std::uint64_t doneBytes = 0) override;
  bool Advance(std::uint64_t bytesDone) override;

  // The stage's text when it changed since the last call (else false).
  bool TakeText(std::string& text);
  std::uint64_t Total() const { return total_; }
  std::uint64_t Done() const { return done_; }
  void AskToStop() { stop_ = true; }
  bool StopAsked() const { return stop_; }

 private:
  std::mutex mutex_;
  std::string text_;
  bool textChanged_ = false;
  std::atomic<std::uint64_t> total_{0}, done_{0};
  std::atomic<bool> stop_{false};
};

// A piece of work on a thread of its own, for a window's thread that keeps
// its windows going meanwhile. What the work throws is kept for Join().
class WorkThread {
 public:
  // `ended` is called on the work's thread once the work has ended, to wake
  // the window's thread.
  WorkThread(const std::function<void(WorkProgress&)>& work, WorkProgress& progress, std::function<void()> ended);
  WorkThread(const WorkThread&) = delete;
  WorkThread& operator=(const WorkThread&) = delete;
  ~WorkThread();

  bool Finished() const { return finished_; }
  // Waits for the work to end.
  void Join();
  // Throws what the work threw, if it threw; after Join().
  void RethrowFailure() const;

 private:
  std::atomic<bool> finished_{false};
  std::exception_ptr failure_;
  std::thread thread_;
};
