#include "report/run_loop.h"

#include "report/report_writer.h"

std::optional<FileError> CloseRunFiles(LineReader& reader, std::initializer_list<ByteWriter*> writers,
                                       ByteWriter& report) {
  std::optional<FileError> failure = reader.Error();
  reader.Close();
  for (ByteWriter* writer : writers) {
    std::optional<FileError> e = writer->Close();
    if (!failure) failure = std::move(e);
  }
  if (!failure) WriteReportTrailer(report);
  std::optional<FileError> e = report.Close();
  if (!failure) failure = std::move(e);
  return failure;
}
