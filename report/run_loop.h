// The reading loop that an extraction run and the removal of repeated names
// share: one file read line by line, each line handed on, the observer told
// how far the run got; then every file closed, the first error kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/file_error.h"
#include "platform/file_streams.h"
#include "report/run_observer.h"
#include "report/source_reader.h"

// Tells `observer` that `stage` begins with the file of `reader`, then reads
// it to its end in reads of at most `limit` bytes and hands each to
// `handle`, which returns false once a write failed: the loop then stops. A
// read error stops it too (reader.Error()). After each line that took new
// bytes from the file, the observer is told how many; when it answers false
// the loop stops. Returns whether the observer stopped it.
//
// A SourceReader is read as one file of the size of them all; the observer
// is told when a line of its second source and of each later one comes.
template <class Reader, class Handle>
bool ReadEachLine(Reader& reader, std::size_t limit, BatchStage stage, RunObserver& observer, Handle&& handle) {
  constexpr bool kSeveral = std::is_same_v<Reader, SourceReader>;
  if constexpr (kSeveral) observer.StageBegan(stage, reader.TotalSize());
  else observer.StageBegan(stage, native::FactsOf(reader.Handle()).size);
  std::uint64_t reported = 0;
  std::size_t source = 0;
  std::string_view line;
  while (reader.ReadLine(line, limit)) {
    if constexpr (kSeveral) {
      if (reader.Current() != source) {
        source = reader.Current();
        observer.SourceBegan(source, reader.BytesBefore(source));
      }
    }
    if (!handle(line)) return false;
    if (reader.BytesRead() != reported) {
      reported = reader.BytesRead();
      if (!observer.Progressed(reported)) return true;
    }
  }
  return false;
}

// Ends a run: closes the reader, then each of `writers` in order, then writes
// the report trailer unless something failed, and closes the report.
// Returns the first error: the reader's, then each writer's (a write or its
// close), in that order.
std::optional<FileError> CloseRunFiles(LineReader& reader, std::initializer_list<ByteWriter*> writers,
                                       ByteWriter& report);
std::optional<FileError> CloseRunFiles(SourceReader& sources, std::initializer_list<ByteWriter*> writers,
                                       ByteWriter& report);
