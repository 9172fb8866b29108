#include "report/report_writer.h"

namespace {

constexpr std::string_view kHeader =
    "<HTML><HEAD><TITLE>Brindlemark</TITLE></HEAD><BODY>\n"
    "<center> <BR><BR> "
    "<table border=\"2\" width=\"500\"> ";
constexpr std::string_view kTrailer = "</table><BR></BODY></HTML>\n";

// "Яндекс цитирования" in Windows-1251.
constexpr std::string_view kAltText =
    "\xDF\xED\xE4\xE5\xEA\xF1\x20\xF6\xE8\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF";

}  // namespace

void WriteReportHeader(ByteWriter& report) { report.Write(kHeader); }
void WriteReportTrailer(ByteWriter& report) { report.Write(kTrailer); }

std::string_view FirstByteEntity(char c) {
  switch (c) {
    case '"': return "&quot;";
    case '\'': return "&#39;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    default: return {};
  }
}

ReportRowWriter::ReportRowWriter(Layout layout, std::string_view engineHost) {
  const bool data = layout == Layout::DataFile;
  beforeHost_ = data ? "<tr> <td width=\"75%\">" : "<tr> <td width=\"70%\">";
  beforeHost_ += "<CENTER>";
  afterCell_ = "</td>";
  afterCell_ += data ? " <td width=\"25%\">" : " <td width=\"30%\">";
  afterCell_ += "<CENTER><a href=\"http://";
  afterCell_ += engineHost;
  afterCell_ += "/cy?base=0&host=";
  beforeImage_ = "\"><img src=\"http://";
  beforeImage_ += engineHost;
  beforeImage_ += "/cycounter?";
  afterImage_ = data ? "\"width=88  height=31 alt=\"" : "\"width=88 align=\"middle\" height=31 alt=\"";
  afterImage_ += kAltText;
  afterImage_ += "\" border=0></a></td> </tr>\n\n";
}

void ReportRowWriter::WriteHost(ByteWriter& report, std::string_view host) const {
  if (host.empty()) return;
  const std::string_view entity = FirstByteEntity(host.front());
  if (entity.empty()) {
    report.Write(host);
  } else {
    report.Write(entity);
    report.Write(host.substr(1));
  }
}

void ReportRowWriter::WriteRow(ByteWriter& report, std::string_view host) const {
  report.Write(beforeHost_);
  WriteHost(report, host);
  report.Write(afterCell_);
  WriteHost(report, host);
  report.Write(beforeImage_);
  WriteHost(report, host);
  report.Write(afterImage_);
}
