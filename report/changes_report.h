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
// (texts/interface_text.h, ChangesWords), brindlemark-batch in English.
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
};

struct ChangesOutcome {
  std::optional<FileError> error;         // "changes.html" could not be written
  std::optional<RecordError> recordError;  // a record could not be read
  RunComparison counts;
  // The data directory stays locked while the outcome is kept.
  FolderLock lock;
};

// Compares the runs (CompareRuns) and calls print('+', name) for each new
// name and print('-', name) for each name gone. With a `reportPath`, also
// writes "changes.html" there, beside its final name and then in its place,
// while the data directory (the report's folder) is locked: a run that
// writes it, or another comparison, gives native::kFolderBusy, unless
// `waitForOtherRun`. Its rows link to `engineHost`; its words are `texts`.
ChangesOutcome WriteChanges(const RunRecord& latest, const RunRecord& previous, const std::string& reportPath,
                            std::string_view engineHost, const ChangesReportTexts& texts,
                            const std::function<void(char, std::string_view)>& print, bool waitForOtherRun = false);

// Text for the report's heading: the bytes of `text` with '&', '<', '>' and
// '"' as entities, and, when it is valid UTF-8, every character past ASCII
// as a numeric character reference (the report declares windows-1251, the
// counters' alt text's character set).
std::string HtmlText(std::string_view text);
