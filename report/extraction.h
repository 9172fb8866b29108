// An extraction run: a source is staged line by line into "o.txt" between
// margins of spaces, the staged lines are scanned for hosts, and every host
// becomes a row of "out.html" and a line of "outdata.txt" (all in the data
// directory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "report/file_io.h"
#include "report/report_writer.h"

// Source lines and staged lines are read at most this many characters at a
// time; the rest of a longer line comes with the next read.
inline constexpr std::size_t kLineReadLimit = 29999;

// Called now and then with the number of source bytes read so far.
using RunProgress = std::function<void(std::uint64_t bytesRead)>;

// Runs one extraction from `sourcePath` (read with CR LF translation) in the
// given layout. Opens, in this order, "outdata.txt", "o.txt" and "out.html"
// for writing, the source and "o.txt" for reading. Sets AddressCount to 0
// first and to the number of rows written. A source that is one of the
// run's own outputs reads as empty, as opening the outputs emptied it.
//
// On the first file that cannot be opened, read, written or closed, the run
// stops, closes what it opened and returns the error; nothing is read from
// or written to a stream that did not open.
std::optional<FileError> RunExtraction(Layout layout, const std::string& sourcePath,
                                       const RunProgress& progress = {});
