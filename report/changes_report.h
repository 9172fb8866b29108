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

// A run's counts in English: "1 address, 2 distinct names".
std::string EnglishRunCounts(std::uint64_t addresses, std::uint64_t names);

// The words of the report, in UTF-8; the window gives them in its language
// (texts/interface_text.h, ChangesWords), brindlemark-batch in English.
struct ChangesReportTexts {
  std::string title = "Changes since the previous report";
  std::string latest = "Latest run";
  std::string previous = "Previous run";
  std::string sources = "Sources";
  std::string added = "New names";
  std::string gone = "Names gone";
  std::string unchanged = "Names unchanged";
  std::string none = "none";                                   // a section without names
  std::string plainLines = "Further names, without counters";  // over the plain lines
  // The line that says which run against which: {latest} and {previous}
  // stand for each run's number and time.
  std::string pair = "Run {latest} against run {previous}";
  // Said when the runs were made with different https settings: {latest}
  // and {previous} stand for httpsOn or httpsOff.
  std::string secureDiffer = "The runs were made with different https settings: the latest run {latest}, the earlier run {previous}.";
  std::string httpsOn = "found https: links too";
  std::string httpsOff = "found http: links only";
  // A run's counts, under its sources: "2 addresses, 1 distinct name".
  std::function<std::string(std::uint64_t addresses, std::uint64_t names)> counts = EnglishRunCounts;
};

// Rows with a counter image in each section of "changes.html"; the names
// past them are plain lines, so that a page of a million names still opens.
inline constexpr std::uint64_t kChangesImageRows = 1000;

struct ChangesOutcome {
  std::optional<FileError> error;         // "changes.html" could not be written
  std::optional<RecordError> recordError;  // a record could not be read
  RunComparison counts;
};

// Compares the runs (CompareRuns) and calls print('+', name) for each new
// name and print('-', name) for each name gone. With a `reportPath`, also
// writes "changes.html" there, beside its final name and then in its place.
// The caller holds the lock of the data directory (the report's folder),
// taken before it chose the records. Its rows link to `counters`; its words
// are `texts`. The comparison runs twice when it writes the page: once for
// the numbers that head it, once for its rows.
ChangesOutcome WriteChanges(const RunRecord& latest, const RunRecord& previous, const std::string& reportPath,
                            const CounterUrls& counters, const ChangesReportTexts& texts,
                            const std::function<void(char, std::string_view)>& print);

// "{latest}" and "{previous}" in `text` replaced.
std::string WithRuns(std::string text, std::string_view latest, std::string_view previous);
