// brindlemark-batch's progress line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Sources from this size on (or, of unknown size, once this much is read)
// get a progress line on a terminal.
inline constexpr std::uint64_t kLargeSource = std::uint64_t{4} << 20;

// "reading SOURCE: 45% (12 of 27 MiB)": on a terminal redrawn in place for
// a large source; elsewhere (--progress, for a program that reads it) a line
// of its own whenever the figure changes, from the start. Of several
// sources, the one being read and its place, "reading b.htm (2 of 3): ...",
// with the figures of them all. Then, when repeated names are removed,
// "removing repeated names: 40% (2 of 5 MiB)" from 0 to 100 %, of the
// distinct-name list it writes; on a terminal, also when that list is small,
// once the source's line was shown.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, std::vector<std::string> paths, bool terminal)
      : err_(err), paths_(std::move(paths)), terminal_(terminal) {}
  // The source's size, as the run opens it; 0 when not known (a pipe).
  void SetSize(std::uint64_t size) { size_ = size; }
  // The removal of repeated names begins, with `size` bytes to write.
  void SetRemoval(std::uint64_t size) {
    removing_ = true;
    size_ = size;
    lastFigure_ = UINT64_MAX;
  }
  // The source being read.
  void SetSource(std::size_t index) { source_ = index; }
  void Show(std::uint64_t bytes) {
    // A source that grows while it is read has no share read any more:
    // from then on the line gives the bytes read, as for a pipe.
    if (bytes > size_) size_ = 0;
    if (terminal_ && (size_ ? size_ : bytes) < kLargeSource && !(removing_ && shown_)) return;
    const std::uint64_t figure = size_ ? bytes * 100 / size_ : bytes >> 20;
    if (!terminal_ && figure == lastFigure_ && size_ == lastSize_) return;
    lastFigure_ = figure;
    lastSize_ = size_;
    if (terminal_) err_ << '\r';
    if (removing_) {
      err_ << "brindlemark-batch: removing repeated names";
    } else {
      err_ << "brindlemark-batch: reading " << paths_[source_];
      if (paths_.size() > 1) err_ << " (" << source_ + 1 << " of " << paths_.size() << ')';
    }
    err_ << ": ";
    if (size_) err_ << figure << "% (" << (bytes >> 20) << " of " << (size_ >> 20) << " MiB)";
    else err_ << figure << " MiB";
    err_ << (terminal_ ? "\x1b[K" : "\n") << std::flush;
    shown_ = true;
  }
  void Clear() {
    if (shown_ && terminal_) err_ << "\r\x1b[K" << std::flush;
  }

 private:
  std::ostream& err_;
  std::vector<std::string> paths_;
  std::size_t source_ = 0;
  std::uint64_t size_ = 0;
  bool terminal_;
  bool removing_ = false;
  bool shown_ = false;
  std::uint64_t lastFigure_ = UINT64_MAX;
  std::uint64_t lastSize_ = 0;
};
