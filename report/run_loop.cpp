/*
 * Closes a run's files in a fixed order and keeps the first error; the two overloads differ only
 * in the reader they close, then share one helper.
 */
#include "report/run_loop.h"

#include "report/report_writer.h"

namespace {

std::optional<FileError> CloseWriters(std::optional<FileError> failure, std::initializer_list<ByteWriter*> writers,
                                      ByteWriter& report) {
  for (ByteWriter* writer : writers) {
    std::optional<FileError> e = writer->Close();
    // A later error is dropped, but the loop goes on, so each writer is closed even after a
    // failure.
    if (!failure) failure = std::move(e);
  }
  // Must come before the report's Close; an earlier failure leaves the report without its trailer.
  if (!failure) WriteReportTrailer(report);
  std::optional<FileError> e = report.Close();
  if (!failure) failure = std::move(e);
  return failure;
}

}  // namespace

std::optional<FileError> CloseRunFiles(LineReader& reader, std::initializer_list<ByteWriter*> writers,
                                       ByteWriter& report) {
  std::optional<FileError> failure = reader.Error();
  reader.Close();
  return CloseWriters(std::move(failure), writers, report);
}

std::optional<FileError> CloseRunFiles(SourceReader& sources, std::initializer_list<ByteWriter*> writers,
                                       ByteWriter& report) {
  std::optional<FileError> failure = sources.Error();
  sources.Close();
  return CloseWriters(std::move(failure), writers, report);
}
