/*
 * Carries progress from a working thread to a window's thread: the stage text passes under a
 * mutex, the counters and the stop flag as atomics, and what the work throws is kept until
 * RethrowFailure throws it again.
 */
#include "platform/shared_progress.h"

void SharedProgress::Stage(const std::string& text, std::uint64_t totalBytes, std::uint64_t doneBytes) {
  std::lock_guard lock(mutex_);
  text_ = text;
  textChanged_ = true;
  done_ = doneBytes;
  total_ = totalBytes;
}

bool SharedProgress::Advance(std::uint64_t bytesDone) {
  done_ = bytesDone;
  return !stop_;
}

bool SharedProgress::TakeText(std::string& text) {
  std::lock_guard lock(mutex_);
  if (!textChanged_) return false;
  text = text_;
  textChanged_ = false;
  return true;
}

WorkThread::WorkThread(const std::function<void(WorkProgress&)>& work, WorkProgress& progress,
                       std::function<void()> ended)
    : thread_([this, &work, &progress, ended = std::move(ended)] {
        try {
          work(progress);
        } catch (...) {
          failure_ = std::current_exception();
        }
        // Set after failure_ is stored and before `ended` runs, so the thread it wakes already
        // finds Finished() true.
        finished_ = true;
        if (ended) ended();
      }) {}

WorkThread::~WorkThread() { Join(); }

void WorkThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void WorkThread::RethrowFailure() const {
  if (failure_) std::rethrow_exception(failure_);
}
