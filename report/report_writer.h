// The report "out.html" (and "oud.html") and the name list "outdata.txt":
// the report header, one row per host, the trailer, and one name-list line
// per host. Every piece is written as bytes; hosts never pass through a
// format string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "report/name_set.h"

// Which run writes: the data file ("indata.txt") or a file the user chose.
// Sets the staging margins and the row's widths and image attributes.
enum class Layout { DataFile, ChosenFile };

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

  // The fixed text of a row: what stands before the host in its table cell,
  // between the cell and the host in the link address, between the link and
  // the host in the counter image's address, and after the image's host.
  std::string beforeHost_;
  std::string afterCell_;
  std::string beforeImage_;
  std::string afterImage_;
};

// What an extraction run does with each host it finds: a report row and a
// name-list line (the host's bytes and "\n"), and the host to `distinct` when
// one is given. Counts the rows it wrote.
class HostSink {
 public:
  HostSink(ByteWriter& report, ByteWriter& names, Layout layout, std::string_view engineHost,
           DistinctNameCounter* distinct = nullptr)
      : report_(report), names_(names), rows_(layout, engineHost), distinct_(distinct) {}
  void operator()(std::string_view host) {
    rows_.WriteRow(report_, host);
    names_.Write(host);
    names_.Write('\n');
    if (distinct_) distinct_->Add(host);
    ++count_;
  }
  std::int32_t Rows() const { return count_; }

 private:
  ByteWriter& report_;
  ByteWriter& names_;
  ReportRowWriter rows_;
  DistinctNameCounter* distinct_;
  std::int32_t count_ = 0;
};
