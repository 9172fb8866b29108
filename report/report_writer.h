// The report "out.html" (and "oud.html") and the name list "outdata.txt":
// the report header, one row per host, the trailer, and one name-list line
// per host. Every piece is written as bytes; hosts never pass through a
// format string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/file_io.h"

// Which run writes: the data file ("indata.txt") or a file the user chose.
// Sets the staging margins and the row's widths and image attributes.
enum class Layout { DataFile, ChosenFile };

// Rows written by the last extraction run; reset to 0 when a run starts.
extern std::int32_t AddressCount;

void WriteReportHeader(ByteWriter& report);
void WriteReportTrailer(ByteWriter& report);

// The HTML entity for a host's first byte when that byte would end an
// attribute or open a tag (the first byte is taken without a test, so it can
// be any byte); empty for every other byte.
std::string_view FirstByteEntity(char c);

// One report row per host. The fixed pieces around the host are composed
// once from the layout and the engine host.
class ReportRowWriter {
 public:
  ReportRowWriter(Layout layout, std::string_view engineHost);
  void WriteRow(ByteWriter& report, std::string_view host) const;

 private:
  void WriteHost(ByteWriter& report, std::string_view host) const;

  std::string beforeHost_;   // R1 R2
  std::string afterCell_;    // R4 .. R7
  std::string beforeImage_;  // R9 R10
  std::string afterImage_;   // R12 .. R15
};

// What an extraction run does with each host it finds: a report row, a
// name-list line (the host's bytes and "\n"), and one more in AddressCount.
class HostSink {
 public:
  HostSink(ByteWriter& report, ByteWriter& names, Layout layout, std::string_view engineHost)
      : report_(report), names_(names), rows_(layout, engineHost) {}
  void operator()(std::string_view host) {
    rows_.WriteRow(report_, host);
    names_.Write(host);
    names_.Write('\n');
    ++AddressCount;
  }

 private:
  ByteWriter& report_;
  ByteWriter& names_;
  ReportRowWriter rows_;
};
