// The progress of a piece of work done on another thread: the working thread
// writes it through WorkProgress, the window's thread reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/platform.h"

class SharedProgress : public WorkProgress {
 public:
  void Stage(const std::string& text, std::uint64_t totalBytes) override;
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
