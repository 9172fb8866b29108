/*
 * Compares two recorded runs, hands each new or gone name to a callback and, when given a path,
 * writes the differences as an HTML page. The page takes two passes of CompareRuns: the first
 * fills the totals, the second streams names through one Section object, first the new ones, then
 * those gone. Output goes to a temporary file that FileReplacement puts in place at the end, so an
 * early return leaves the page uncommitted.
 */
#include "report/changes_report.h"

#include <utility>

#include "platform/file_streams.h"
#include "report/report_writer.h"
#include "store/set_replacement.h"

namespace {

void WriteHeading(ByteWriter& out, const RunRecord& run, const std::string& caption, const ChangesReportTexts& t) {
  out.Write("<h3>" + HtmlText(caption) + ": " + HtmlText(run.time) + "</h3>\n<p>" + HtmlText(t.sources) + ":");
  for (const std::string& source : run.sources) out.Write("<br>\n" + HtmlText(source));
  out.Write("<br>\n" + HtmlText(t.counts(run.addresses, run.names)) + "</p>\n");
}

// What a person reads of a name: the name itself, and the Unicode form of an
// internationalised one beside it.
std::string NameText(std::string_view name) {
  // The result is ready to write into the page: both forms have been through HtmlText, so callers
  // must not pass it through again.
  std::string text = HtmlText(name);
  if (std::optional<std::string> unicode = UnicodeHostName(name)) text += " (" + HtmlText(*unicode) + ")";
  return text;
}

// One section of names: its heading, "none" when it has none, its first
// kChangesImageRows names as report rows, the rest as plain lines.
class Section {
 public:
  Section(ByteWriter& out, const ReportRowWriter& rows, const ChangesReportTexts& texts)
      : out_(out), rows_(rows), texts_(texts) {}

  // Starting the count of written names afresh lets one Section serve both lists, provided End
  // came before the next Begin.
  void Begin(const std::string& title, std::uint64_t count) {
    out_.Write("<h3>" + HtmlText(title) + ": " + std::to_string(count) + "</h3>\n");
    if (count == 0) out_.Write("<p>" + HtmlText(texts_.none) + "</p>\n");
    written_ = 0;
  }
  void Name(std::string_view name) {
    // The table opens with the first name, not in Begin, so an empty section holds no table and
    // End has nothing to close.
    if (written_ == 0) out_.Write("<center> <table border=\"2\" width=\"500\"> ");
    if (written_ < kChangesImageRows) {
      rows_.WriteRow(out_, name, NameText(name));
    } else {
      if (written_ == kChangesImageRows)
        out_.Write("</table></center>\n<h4>" + HtmlText(texts_.plainLines) + "</h4>\n<pre>\n");
      // Blocks of lines, so that the browser lays the page out piece by piece.
      if ((written_ - kChangesImageRows) % kLinesPerBlock == 0 && written_ != kChangesImageRows)
        out_.Write("</pre>\n<pre>\n");
      out_.Write(NameText(name));
      out_.Write('\n');
    }
    ++written_;
  }
  void End() {
    if (written_ == 0) return;
    // With exactly 1000 names the table is still open, since only name 1001 closes it and opens
    // the plain lines; hence <= here.
    out_.Write(written_ <= kChangesImageRows ? "</table></center>\n" : "</pre>\n");
  }

 private:
  // Name 1001 opens the first block, and name 2001, with written_ at 2000, closes it and opens the
  // second.
  static constexpr std::uint64_t kLinesPerBlock = 1000;
  ByteWriter& out_;
  const ReportRowWriter& rows_;
  const ChangesReportTexts& texts_;
  std::uint64_t written_ = 0;
};

}  // namespace

std::string WithRuns(std::string text, std::string_view latest, std::string_view previous) {
  // Each key is replaced at its first occurrence only; a text without the key stays as it is.
  for (const auto& [key, value] :
       {std::pair{std::string_view("{latest}"), latest}, std::pair{std::string_view("{previous}"), previous}}) {
    if (const std::size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
  }
  return text;
}

ChangesOutcome WriteChanges(const RunRecord& latest, const RunRecord& previous, const std::string& reportPath,
                            const CounterUrls& counters, const ChangesReportTexts& texts,
                            const std::function<void(char, std::string_view)>& print) {
  ChangesOutcome outcome;
  // Without a page one comparison is enough. Here `print` is called untested, so it must hold a
  // function; with a page it may be empty.
  if (reportPath.empty()) {
    outcome.recordError = CompareRuns(
        latest, previous, [&](std::string_view n) { print('+', n); }, [&](std::string_view n) { print('-', n); },
        outcome.counts);
    return outcome;
  }
  // The numbers first: they head the page.
  RunComparison counts;
  // A record that fails in this pass ends the call before any file is opened.
  if ((outcome.recordError = CompareRuns(
           latest, previous, [](std::string_view) {}, [](std::string_view) {}, counts)))
    return outcome;
  FileReplacement replacement;
  std::string temp;
  if ((outcome.error = replacement.Add(reportPath, temp))) return outcome;
  ByteWriter out;
  if (auto e = out.Open(temp)) {
    outcome.error = replacement.Named(*e);
    return outcome;
  }
  out.Write("<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<TITLE>" +
            HtmlText(texts.title) + "</TITLE></HEAD><BODY>\n<h2>" + HtmlText(texts.title) + "</h2>\n");
  const auto runName = [](const RunRecord& r) { return std::to_string(r.number) + " (" + r.time + ")"; };
  out.Write("<p>" + HtmlText(WithRuns(texts.pair, runName(latest), runName(previous))) + "</p>\n");
  if (DifferentSecureSettings(latest, previous)) {
    // Dereferencing `secure` relies on DifferentSecureSettings being true only when both runs hold
    // a setting.
    const auto setting = [&](const RunRecord& r) { return *r.secure ? texts.httpsOn : texts.httpsOff; };
    out.Write("<p><b>" + HtmlText(WithRuns(texts.secureDiffer, setting(latest), setting(previous))) + "</b></p>\n");
  }
  WriteHeading(out, latest, texts.latest, texts);
  WriteHeading(out, previous, texts.previous, texts);
  out.Write("<p>" + HtmlText(texts.added) + ": " + std::to_string(counts.added) + "<br>\n" + HtmlText(texts.gone) +
            ": " + std::to_string(counts.gone) + "<br>\n" + HtmlText(texts.unchanged) + ": " +
            std::to_string(counts.unchanged) + "</p>\n");
  const ReportRowWriter rows(latest.layout, counters, AltText::Utf8);
  Section section(out, rows, texts);
  section.Begin(texts.added, counts.added);
  bool goneBegun = false;
  // Switches sections at the first name gone. This needs CompareRuns to give every new name before
  // any gone one, or a late new name would land under the wrong heading.
  const auto beginGone = [&] {
    section.End();
    section.Begin(texts.gone, counts.gone);
    goneBegun = true;
  };
  outcome.recordError = CompareRuns(
      latest, previous,
      [&](std::string_view name) {
        section.Name(name);
        if (print) print('+', name);
      },
      [&](std::string_view name) {
        if (!goneBegun) beginGone();
        section.Name(name);
        if (print) print('-', name);
      },
      outcome.counts);
  // When no name is gone the callback never switched, so the second heading and its "none" are
  // written here.
  if (!goneBegun) beginGone();
  section.End();
  out.Write("</BODY></HTML>\n");
  // Closing comes before Commit, so that a failure in the last writes still keeps the page from
  // being put in place.
  if (auto e = out.Close()) {
    outcome.error = replacement.Named(*e);
    return outcome;
  }
  if (outcome.recordError) return outcome;  // nothing is put in place
  outcome.error = replacement.Commit();
  return outcome;
}
