/*
 * Copies a name list into a report and a distinct-name list, leaving out repeats. The distinct
 * file itself is the memory of names seen: it is emptied first, then searched and extended for
 * each name read.
 */
#include "support/plain_removal.h"

#include <cstdio>
#include <cstring>

#include "platform/file_streams.h"
#include "report/report_writer.h"

bool PlainRemoveRepeatedNames(const std::string& namesPath, const std::string& reportPath,
                              const std::string& distinctPath, std::string_view engineHost) {
  std::FILE* names = std::fopen(namesPath.c_str(), "r");
  if (!names) return false;
  ByteWriter report;
  std::FILE* distinct = std::fopen(distinctPath.c_str(), "w");
  if (report.Open(reportPath) || !distinct) {
    std::fclose(names);
    if (distinct) std::fclose(distinct);
    return false;
  }
  std::fclose(distinct);
  WriteReportHeader(report);
  const ReportRowWriter rows(Layout::DataFile, engineHost);
  char name[100], seen[100];
  // The newline stays in the compared text, so a last line without one differs from the same name
  // with one. A 150-character line arrives as 99 characters and then the rest, each treated as a
  // name.
  while (std::fgets(name, sizeof name, names)) {
    bool repeat = false;
    distinct = std::fopen(distinctPath.c_str(), "r");
    while (!repeat && std::fgets(seen, sizeof seen, distinct)) repeat = std::strcmp(seen, name) == 0;
    std::fclose(distinct);
    if (repeat) continue;
    distinct = std::fopen(distinctPath.c_str(), "a");
    std::fputs(name, distinct);
    std::fclose(distinct);
    rows.WriteRow(report, name);
  }
  WriteReportTrailer(report);
  std::fclose(names);
  return !report.Close();
}
