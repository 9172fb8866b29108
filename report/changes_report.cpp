#include "report/changes_report.h"

#include "report/report_writer.h"
#include <utility>

namespace {

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

void WriteHeading(ByteWriter& out, const RunRecord& run, const std::string& caption, const ChangesReportTexts& t) {
  out.Write("<h3>" + HtmlText(caption) + ": " + HtmlText(run.time) + "</h3>\n<p>" + HtmlText(t.sources) + ":");
  for (const std::string& source : run.sources) out.Write("<br>\n" + HtmlText(source));
  out.Write("<br>\n" + std::to_string(run.addresses) + ' ' + HtmlText(t.addresses) + ", " +
            std::to_string(run.names) + ' ' + HtmlText(t.names) + "</p>\n");
}

}  // namespace

std::string WithRuns(std::string text, std::string_view latest, std::string_view previous) {
  for (const auto& [key, value] : {std::pair{std::string_view("{latest}"), latest}, std::pair{std::string_view("{previous}"), previous}}) {
    if (const std::size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
  }
  return text;
}

std::string HtmlText(std::string_view text) {
  const bool utf8 = ValidUtf8(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c < 0x80 || !utf8) out += static_cast<char>(c);
    else {
      const std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      std::uint32_t code = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
      for (std::size_t k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      out += "&#" + std::to_string(code) + ';';
      i += n - 1;
    }
  }
  return out;
}

ChangesOutcome WriteChanges(const RunRecord& latest, const RunRecord& previous, const std::string& reportPath,
                            std::string_view engineHost, const ChangesReportTexts& texts,
                            const std::function<void(char, std::string_view)>& print) {
  ChangesOutcome outcome;
  if (reportPath.empty()) {
    outcome.recordError = CompareRuns(
        latest, previous, [&](std::string_view n) { print('+', n); }, [&](std::string_view n) { print('-', n); },
        outcome.counts);
    return outcome;
  }
  FileReplacement replacement;
  std::string temp;
  if ((outcome.error = replacement.Add(reportPath, temp))) return outcome;
  ByteWriter out;
  if (auto e = out.Open(temp)) {
    outcome.error = replacement.Named(*e);
    return outcome;
  }
  out.Write("<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n<TITLE>" +
            HtmlText(texts.title) + "</TITLE></HEAD><BODY>\n<h2>" + HtmlText(texts.title) + "</h2>\n");
  const auto runName = [](const RunRecord& r) { return std::to_string(r.number) + " (" + r.time + ")"; };
  out.Write("<p>" + HtmlText(WithRuns(texts.pair, runName(latest), runName(previous))) + "</p>\n");
  if (DifferentSecureSettings(latest, previous)) {
    const auto setting = [&](const RunRecord& r) { return *r.secure ? texts.httpsOn : texts.httpsOff; };
    out.Write("<p><b>" + HtmlText(WithRuns(texts.secureDiffer, setting(latest), setting(previous))) + "</b></p>\n");
  }
  WriteHeading(out, latest, texts.latest, texts);
  WriteHeading(out, previous, texts.previous, texts);
  const ReportRowWriter rows(latest.layout, engineHost);
  const std::string tableStart = "<center> <table border=\"2\" width=\"500\"> ";
  const std::string tableEnd = "</table></center>\n";
  out.Write("<h3>" + HtmlText(texts.added) + "</h3>\n" + tableStart);
  bool goneBegun = false;
  outcome.recordError = CompareRuns(
      latest, previous,
      [&](std::string_view name) {
        rows.WriteRow(out, name);
        if (print) print('+', name);
      },
      [&](std::string_view name) {
        if (!goneBegun) {
          out.Write(tableEnd + "<h3>" + HtmlText(texts.gone) + "</h3>\n" + tableStart);
          goneBegun = true;
        }
        rows.WriteRow(out, name);
        if (print) print('-', name);
      },
      outcome.counts);
  if (!goneBegun) out.Write(tableEnd + "<h3>" + HtmlText(texts.gone) + "</h3>\n" + tableStart);
  out.Write(tableEnd + "<p>" + HtmlText(texts.added) + ": " + std::to_string(outcome.counts.added) + "<br>\n" +
            HtmlText(texts.gone) + ": " + std::to_string(outcome.counts.gone) + "<br>\n" +
            HtmlText(texts.unchanged) + ": " + std::to_string(outcome.counts.unchanged) + "</p>\n</BODY></HTML>\n");
  if (auto e = out.Close()) {
    outcome.error = replacement.Named(*e);
    return outcome;
  }
  if (outcome.recordError) return outcome;  // nothing is put in place
  outcome.error = replacement.Commit();
  return outcome;
}
