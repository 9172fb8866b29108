// "changes.html": what changed between two runs of the same sources, from
// their records in the history. A heading with both runs' times, sources and
// counts; the new names and the names gone as rows of the report "out.html"
// (ReportRowWriter, in the layout of the latest run); the number unchanged.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "report/run_history.h"

// The words of the report, in UTF-8; the window gives them in its language
// (texts/interface_text.h, ChangesTexts), brindlemark-batch in English.
struct ChangesReportTexts {
  std::string title = "Changes since the previous report";
  std::string latest = "Latest run";
  std::string previous = "Previous run";
  std::string sources = "Sources";
  std::string addresses = "addresses";
  std::string names = "distinct names";
  std::string added = "New names";
  std::string gone = "Names gone";
  std::string unchanged = "Names unchanged";
  // The line that says which run against which: {latest} and {previous}
  // stand for each run's number and time.
  std::string pair = "Run {latest} against run {previous}";
  // Said when the runs were made with different https settings: {latest}
  // and {previous} stand for httpsOn or httpsOff.
  std::string secureDiffer = "The runs were made with different https settings: the latest run {latest}, the earlier run {previous}.";
  std::string httpsOn = "found https: links too";
  std::string httpsOff = "found http: links only";
};

struct ChangesOutcome {
  std::optional<FileError> error;         // "changes.html" could not be written
  std::optional<RecordError> recordError;  // a record could not be read
  RunComparison counts;
};

// Compares the runs (CompareRuns) and calls print('+', name) for each new
// name and print('-', name) for each name gone. With a `reportPath`, also
// writes "changes.html" there, beside its final name and then in its place.
// The caller holds the lock of the data directory (the report's folder),
// taken before it chose the records. Its rows link to `engineHost`; its
// words are `texts`.
ChangesOutcome WriteChanges(const RunRecord& latest, const RunRecord& previous, const std::string& reportPath,
                            std::string_view engineHost, const ChangesReportTexts& texts,
                            const std::function<void(char, std::string_view)>& print);

// "{latest}" and "{previous}" in `text` replaced.
std::string WithRuns(std::string text, std::string_view latest, std::string_view previous);

// Text for the report's heading: the bytes of `text` with '&', '<', '>' and
// '"' as entities, and, when it is valid UTF-8, every character past ASCII
// as a numeric character reference (the report declares windows-1251, the
// counters' alt text's character set).
std::string HtmlText(std::string_view text);
