// Removing repeated names: "oud.html" (a report in the data-file layout) and
// "ou.txt" (the distinct-name list) from the name list "outdata.txt".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/file_error.h"
#include "report/name_set.h"
#include "report/run_files.h"
#include "report/run_observer.h"
#include "report/url_template.h"

// Names are read from the name list at most this many characters at a time;
// the rest of a longer line is a name of its own.
inline constexpr std::size_t kNameReadLimit = 99;

// Writes every name of the name list files.names once, in the order of first
// occurrence, to files.distinctNames, and one report row for it (with links
// to `counters`) to files.distinctReport, between the report header and
// trailer. A name is what one read gives, line end included, up to
// a NUL byte if it holds one; two names are the same when their bytes are.
//
// The result is the same as looking each name up in "ou.txt" itself, read
// back in reads of kNameReadLimit characters (which is why the lookup keeps
// the pieces that reading "ou.txt" would give rather than the names as
// appended), but in linear expected time; memory grows with the number of
// distinct names: their bytes and about 14 bytes more each (NameSet).
//
// An empty name list gives a report with no rows and an empty "ou.txt".
// Opens the name list (read), the distinct report and the distinct-name list
// (write) in this order; on the first file that cannot be opened, read,
// written or closed it stops, closes what it opened and returns the error.
// `observer` is told that the BatchStage::NameList begins, once the three
// are open, then how far the removal got in the name list; when it answers
// false the removal stops and the result says so.
struct RemovalResult {
  std::optional<FileError> error;
  bool cancelled = false;
};
RemovalResult RemoveRepeatedNames(const RunFiles& files, const CounterUrls& counters,
                                  RunObserver& observer = Unobserved());

// The same files from the names that the run which wrote the name list found
// (`names`, in the order first found, each without its line end), without
// reading the name list: when none of them is longer than
// kLongestNameInOneRead, each line of the name list is one read of the
// removal, and the two give the same bytes. Opens the distinct report and the
// distinct-name list (write), in this order; `observer` is told that the
// BatchStage::NameList begins, with the bytes the distinct-name list will
// take, then how many of them are written.
inline constexpr std::size_t kLongestNameInOneRead = kNameReadLimit - 1;
RemovalResult WriteDistinctNames(const NameSet& names, const RunFiles& files, const CounterUrls& counters,
                                 RunObserver& observer = Unobserved());
