// The report "out.html" (and "oud.html") and the name list "outdata.txt":
// the report header, one row per host, the trailer, and one name-list line
// per host. Every piece is written as bytes; hosts never pass through a
// format string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_streams.h"
#include "report/name_set.h"
#include "report/url_template.h"

// Which run writes: the data file ("indata.txt") or a file the user chose.
// Sets the staging margins and the row's widths and image attributes.
enum class Layout { DataFile, ChosenFile };

void WriteReportHeader(ByteWriter& report);
void WriteReportTrailer(ByteWriter& report);

// The HTML entity for a host's first byte when that byte would end an
// attribute or open a tag (the first byte is taken without a test, so it can
// be any byte); empty for every other byte.
std::string_view FirstByteEntity(char c);

// The character set of the counter image's alt text: the reports' own
// windows-1251, or UTF-8 for a page that declares it.
enum class AltText { Windows1251, Utf8 };

// One report row per host. The fixed pieces around the host are composed
// once from the layout and the counter addresses (a '"' of theirs written as
// "&quot;", so that it cannot end the attribute).
class ReportRowWriter {
 public:
  ReportRowWriter(Layout layout, const CounterUrls& counters, AltText alt = AltText::Windows1251);
  void WriteRow(ByteWriter& report, std::string_view host) const;
  // The same row with `cell` (HTML, written as it is) in the host's cell;
  // the addresses hold the host.
  void WriteRow(ByteWriter& report, std::string_view host, std::string_view cell) const;

 private:
  void WriteHost(ByteWriter& report, std::string_view host) const;

  // The fixed text of a row: what stands before the host in its table cell,
  // then what stands between the hosts of the link's and the counter image's
  // addresses: from the end of the cell to the first host of the link
  // address, and so on to what follows the image's last host.
  std::string beforeHost_;
  std::vector<std::string> afterHosts_;
};

// What an extraction run does with each host it finds: a report row and a
// name-list line (the host's bytes and "\n"), and the host to `distinct` when
// one is given. Counts the rows it wrote.
class HostSink {
 public:
  HostSink(ByteWriter& report, ByteWriter& names, Layout layout, const CounterUrls& counters,
           DistinctNameCounter* distinct = nullptr)
      : report_(report), names_(names), rows_(layout, counters), distinct_(distinct) {}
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
