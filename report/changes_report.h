// "changes.html": what changed between two runs of the same sources, from
// their records in the history. A heading with both runs' times, sources and
// counts; the numbers of new, gone and unchanged names; then the new names
// and the names gone as rows of the report "out.html" (ReportRowWriter, in
// the layout of the latest run), the first kChangesImageRows of each as rows
// with their counter, the rest as plain lines. The page declares UTF-8: each
// name is shown readable (HtmlText; an "xn--" name with its Unicode form
// beside it), while the rows' addresses hold the name's bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "report/readable_text.h"  // HtmlText, for the page's words
#include "report/run_history.h"
#include "report/url_template.h"
#include "texts/interface_text.h"  // ChangesReportTexts

// Rows with a counter image in each section of "changes.html"; the names
// past them are plain lines, so that a page of a million names still opens.
inline constexpr std::uint64_t kChangesImageRows = 1000;

struct ChangesOutcome {
  std::optional<FileError> error;          // "changes.html" could not be written
  std::optional<RecordError> recordError;  // a record could not be read
  RunComparison counts;
};

// Compares the runs (CompareRuns) and calls print('+', name) for each new
// name and print('-', name) for each name gone. With a `reportPath`, also
// writes "changes.html" there, beside its final name and then in its place.
// The caller holds the lock of the data directory (the report's folder),
// taken before it chose the records. Its rows link to `counters`; its words
// are `texts` (ChangesWords). The comparison runs twice when it writes the
// page: once for the numbers that head it, once for its rows.
ChangesOutcome WriteChanges(const RunRecord& latest, const RunRecord& previous, const std::string& reportPath,
                            const CounterUrls& counters, const ChangesReportTexts& texts,
                            const std::function<void(char, std::string_view)>& print);

// "{latest}" and "{previous}" in `text` replaced.
std::string WithRuns(std::string text, std::string_view latest, std::string_view previous);
