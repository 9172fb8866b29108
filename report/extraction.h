// An extraction run: a source is staged line by line into the staging file
// "o.txt" between margins of spaces, the staged lines are scanned for hosts,
// and every host becomes a row of the report "out.html" and a line of the
// name list "outdata.txt".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_error.h"
#include "report/address_scan.h"
#include "report/report_writer.h"
#include "report/run_files.h"
#include "report/run_observer.h"
#include "report/source_reader.h"

// Source lines and staged lines are read at most this many characters at a
// time; the rest of a longer line comes with the next read.
inline constexpr std::size_t kLineReadLimit = 29999;

// What an extraction run is asked to do.
struct ExtractionConfig {
  RunFiles files;                                 // the files it writes
  Layout layout = Layout::DataFile;               // the staging margins, the report's widths
  std::string engineHost;                         // of the links and counter images in the report
  AddressSchemes schemes = AddressSchemes::Http;  // "https:" addresses too with HttpAndHttps
  // The report's counter page and image when set (brindlemark.conf's
  // templates); else those of engineHost.
  std::optional<CounterUrls> counters;
  CounterUrls Counters() const { return counters ? *counters : CounterUrls(engineHost); }
};

struct ExtractionResult {
  std::int32_t rows = 0;           // report rows (and name-list lines) written
  std::optional<FileError> error;  // the file that failed, if one did
  bool cancelled = false;          // the observer asked to stop
  // "https:" and "HTTPS:" addresses passed over: schemes Http only.
  std::size_t secureLeftOut = 0;
  std::size_t secureHostsLeftOut = 0;  // their distinct hosts
};

// Runs one extraction of `sources`, open already and read one after the
// other as one source (SourceReader: no address runs from one into the
// next); the run closes them at its end (an adopted file stays open).
// Whether a source is one of the outputs is the caller's to tell
// (SourceReader::ReadNothingFromOutputs), by the names the outputs stand
// under. Each host found also goes to `distinct` when one is given.
// `observer` is told that the BatchStage::Source begins, then how far the
// run got in the sources.
// Opens files.names, files.staging and files.report for writing, in this
// order; the staged lines are scanned in memory (StageAndScan), and the
// staging file is only made sure to open for reading.
//
// On the first file that cannot be opened, read, written or closed, the run
// stops, closes what it opened and returns the error; nothing is read from
// or written to a stream that did not open.
ExtractionResult RunExtraction(const ExtractionConfig& config, SourceReader& sources,
                               RunObserver& observer = Unobserved(), DistinctNameCounter* distinct = nullptr);
// The same on the file at `sourcePath`, opened first, before the outputs; a
// source that is one of them reads as empty.
ExtractionResult RunExtraction(const ExtractionConfig& config, const std::string& sourcePath,
                               RunObserver& observer = Unobserved(), DistinctNameCounter* distinct = nullptr);
