// What watches a run from outside (a progress window, a progress line): it
// is told which file the run reads and how far it got, and answers whether
// the run goes on.
#pragma once

#include <cstddef>
#include <cstdint>

// The files that a batch reads, one after the other.
enum class BatchStage {
  Source,    // the extraction run reads its source
  NameList,  // the removal of repeated names reads the name list
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The run begins to read the file of `stage`, of `size` bytes (0 when the
  // system cannot tell). The bytes of Progressed count from this file's start.
  virtual void StageBegan(BatchStage stage, std::uint64_t size) {
    (void)stage;
    (void)size;
  }
  // A run of several sources reads them as one: the BatchStage::Source
  // stage begins once, with the size of them all (0 when one of them is not
  // a regular file), and the bytes of Progressed count from the first one's
  // start. The run tells here when it goes on to the source of `index` (1
  // and on), after `bytesBefore` bytes of the ones before it.
  virtual void SourceBegan(std::size_t index, std::uint64_t bytesBefore) {
    (void)index;
    (void)bytesBefore;
  }
  // Called now and then with the bytes of the stage's file read so far.
  // False stops the run: it then ends as soon as it can, as cancelled.
  virtual bool Progressed(std::uint64_t bytesRead) {
    (void)bytesRead;
    return true;
  }
};

// An observer that is told nothing and lets every run go to its end. It
// holds nothing and changes nothing: one serves every run and thread.
inline RunObserver& Unobserved() {
  static RunObserver none;
  return none;
}
