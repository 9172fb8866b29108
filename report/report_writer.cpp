/*
 * Writes the HTML report: a fixed header, one table row per host and a fixed trailer. The
 * constructor of ReportRowWriter composes the text around the hosts once; a row is then those
 * pieces in turn with the host between them. The caller must write header, rows and trailer in
 * that order, as the header opens the table that the trailer closes.
 */
#include "report/report_writer.h"

namespace {

constexpr std::string_view kHeader =
    "<HTML><HEAD><TITLE>Brindlemark</TITLE></HEAD><BODY>\n"
    "<center> <BR><BR> "
    "<table border=\"2\" width=\"500\"> ";
constexpr std::string_view kTrailer = "</table><BR></BODY></HTML>\n";

// "Яндекс цитирования" in Windows-1251.
constexpr std::string_view kAltText = "\xDF\xED\xE4\xE5\xEA\xF1\x20\xF6\xE8\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF";
// The same in UTF-8.
constexpr std::string_view kAltTextUtf8 =
    "\u042F\u043D\u0434\u0435\u043A\u0441 "
    "\u0446\u0438\u0442\u0438\u0440\u043E\u0432\u0430\u043D\u0438\u044F";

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

namespace {

// Text of an address for a double-quoted attribute.
std::string Attribute(std::string_view url) {
  std::string out;
  for (char c : url) {
    if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace

// With two pieces in the link address and two in the image address, afterHosts_ gets three
// entries: up to the link's host, up to the image's host, and the rest of the row. Both addresses
// need at least one piece, as front() is taken without a test.
ReportRowWriter::ReportRowWriter(Layout layout, const CounterUrls& counters, AltText alt) {
  const bool data = layout == Layout::DataFile;
  beforeHost_ = data ? "<tr> <td width=\"75%\">" : "<tr> <td width=\"70%\">";
  beforeHost_ += "<CENTER>";
  std::string piece = "</td>";
  piece += data ? " <td width=\"25%\">" : " <td width=\"30%\">";
  piece += "<CENTER><a href=\"";
  const auto& page = counters.page.Pieces();
  const auto& image = counters.image.Pieces();
  piece += Attribute(page.front());
  for (std::size_t i = 1; i < page.size(); ++i) {
    // piece is moved away and assigned afresh at once, so its moved-from content is not read.
    afterHosts_.push_back(std::move(piece));
    piece = Attribute(page[i]);
  }
  piece += "\"><img src=\"";
  piece += Attribute(image.front());
  for (std::size_t i = 1; i < image.size(); ++i) {
    afterHosts_.push_back(std::move(piece));
    piece = Attribute(image[i]);
  }
  piece += data ? "\"width=88  height=31 alt=\"" : "\"width=88 align=\"middle\" height=31 alt=\"";
  piece += alt == AltText::Utf8 ? kAltTextUtf8 : kAltText;
  piece += "\" border=0></a></td> </tr>\n\n";
  afterHosts_.push_back(std::move(piece));
}

void ReportRowWriter::WriteHost(ByteWriter& report, std::string_view host) const {
  // Keeps front() off an empty view; such a host simply leaves its places in the row blank.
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
  // The constructor pushes a closing piece in every case, so front() exists even when neither
  // address holds the host.
  report.Write(afterHosts_.front());
  for (std::size_t i = 1; i < afterHosts_.size(); ++i) {
    WriteHost(report, host);
    report.Write(afterHosts_[i]);
  }
}

void ReportRowWriter::WriteRow(ByteWriter& report, std::string_view host, std::string_view cell) const {
  report.Write(beforeHost_);
  report.Write(cell);
  report.Write(afterHosts_.front());
  for (std::size_t i = 1; i < afterHosts_.size(); ++i) {
    WriteHost(report, host);
    report.Write(afterHosts_[i]);
  }
}
