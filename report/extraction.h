// An extraction run: a source is staged line by line into the staging file
// "o.txt" between margins of spaces, the staged lines are scanned for hosts,
// and every host becomes a row of the report "out.html" and a line of the
// name list "outdata.txt".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "report/address_scan.h"
#include "report/report_writer.h"
#include "report/run_files.h"

// Source lines and staged lines are read at most this many characters at a
// time; the rest of a longer line comes with the next read.
inline constexpr std::size_t kLineReadLimit = 29999;

// Called now and then with the number of bytes read so far (of the source in
// an extraction run, of the name list in a removal). Returns false to stop
// the run: it then ends as soon as it can, with `cancelled` set.
using RunProgress = std::function<bool(std::uint64_t bytesRead)>;
// Called once the file that the progress calls count is open, with its size
// in bytes (0 when the system cannot tell).
using RunOpened = std::function<void(std::uint64_t size)>;

struct ExtractionResult {
  std::int32_t rows = 0;            // report rows (and name-list lines) written
  std::optional<FileError> error;   // the file that failed, if one did
  bool cancelled = false;           // the progress call asked to stop
};

// Runs one extraction from `sourcePath` (read with CR LF translation) in the
// given layout, with links to `engineHost` in the report; `schemes` says
// whether "https:" addresses are found too; each host found also goes to
// `distinct` when one is given. Opens, in this order, the
// source, files.names, files.staging and files.report for writing, and
// files.staging for reading. A source that is one of the run's
// own outputs reads as empty, as opening the outputs emptied it.
//
// On the first file that cannot be opened, read, written or closed, the run
// stops, closes what it opened and returns the error; nothing is read from
// or written to a stream that did not open.
ExtractionResult RunExtraction(const RunFiles& files, Layout layout, const std::string& sourcePath,
                               std::string_view engineHost, const RunProgress& progress = {},
                               AddressSchemes schemes = AddressSchemes::Http,
                               DistinctNameCounter* distinct = nullptr);
// The same on a source that is already open: it is read from where it
// stands, and closed by its owner. The source path's form opens the source
// first, then the outputs.
ExtractionResult RunExtraction(const RunFiles& files, Layout layout, LineReader& source,
                               std::string_view engineHost, const RunProgress& progress = {},
                               AddressSchemes schemes = AddressSchemes::Http,
                               DistinctNameCounter* distinct = nullptr);
