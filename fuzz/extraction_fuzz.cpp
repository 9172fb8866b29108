// A whole extraction run, through the real file code in a temporary data
// directory, on an arbitrary source. The first byte picks the layout (bit 0)
// and whether "https:" addresses are found too (bit 1); the next three put a
// run of one byte (up to 65535 long) in front of the rest, so that short
// inputs reach the limits of a read. Checked: the run
// succeeds; the staging file and the name list are what the plain rules give;
// the rows counted equal the rows of the report and the lines of the name
// list, and the distinct names counted during the run its distinct lines; no
// host holds a delimiter after its first byte.
#include <cstdint>
#include <set>

#include "fuzz/fuzz_support.h"
#include "report/extraction.h"
#include "report/report_writer.h"
#include "support/report_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const Layout layout = data[0] & 1 ? Layout::ChosenFile : Layout::DataFile;
  const bool secure = (data[0] & 2) != 0;
  const std::size_t padLength = data[1] | (std::size_t{data[2]} << 8);
  const char padByte = static_cast<char>(data[3]);
  std::string source(padLength, padByte);
  source.append(reinterpret_cast<const char*>(data) + 4, size - 4);

  const RunFiles files = RunFiles::From([](std::string_view name) { return fuzz::In(std::string(name)); });
  const std::string sourcePath = fuzz::In("source.htm");
  fuzz::WriteBytes(sourcePath, source);

  DistinctNameCounter distinct;
  const ExtractionConfig config{files, layout, "www.yandex.ru",
                                secure ? AddressSchemes::HttpAndHttps : AddressSchemes::Http};
  const ExtractionResult run = RunExtraction(config, sourcePath, Unobserved(), &distinct);
  FUZZ_CHECK(!run.error);

  // The plain rules: each read of the source (CR LF as one line end, at most
  // 29999 characters) is staged between margins, and each staged line is
  // scanned in the pieces that reading it back gives.
  const bool dataLayout = layout == Layout::DataFile;
  const std::string trailing(dataLayout ? 15 : 23, ' ');
  const std::string separator = std::string(dataLayout ? 6 : 19, ' ') + "\n";
  const std::string translated = fuzz::TranslateLineEnds(source);
  std::string staging, names;
  std::size_t hosts = 0;
  std::set<std::string> distinctHosts;
  for (std::string_view read : fuzz::Reads(translated, kLineReadLimit)) {
    std::string text(read.substr(0, read.find('\0')));
    if (text.size() == read.size() && !text.empty() && text.back() == '\n') text.back() = ' ';
    const std::string staged = std::string(11, ' ') + text + trailing + "\n";
    staging += staged + separator;
    for (std::string_view piece : fuzz::Reads(staged, kLineReadLimit)) {
      for (const auto& [start, end] : fuzz::PlainScan(piece, secure)) {
        const std::string_view host = piece.substr(start, end - start);
        for (std::size_t k = 1; k < host.size(); ++k)
          FUZZ_CHECK(!fuzz::IsHostDelimiter(static_cast<unsigned char>(host[k])));
        FUZZ_CHECK(host.find('\n') == std::string_view::npos);
        names.append(host).push_back('\n');
        distinctHosts.emplace(host);
        ++hosts;
      }
    }
  }

  FUZZ_CHECK(fuzz::ReadBytes(fuzz::In("o.txt")) == staging);
  const std::string nameList = fuzz::ReadBytes(fuzz::In("outdata.txt"));
  FUZZ_CHECK(nameList == names);
  FUZZ_CHECK(run.rows >= 0 && static_cast<std::size_t>(run.rows) == hosts);
  FUZZ_CHECK(fuzz::Count(nameList, "\n") == hosts);
  FUZZ_CHECK(distinct.Finish() == distinctHosts.size());
  const std::string report = fuzz::ReadBytes(fuzz::In("out.html"));
  FUZZ_CHECK(report.starts_with(kHeader) && report.ends_with(kTrailer));
  FUZZ_CHECK(fuzz::Count(report, dataLayout ? "<tr> <td width=\"75%\">" : "<tr> <td width=\"70%\">") == hosts);
  FUZZ_CHECK(fuzz::Count(report, "</td> </tr>\n\n") == hosts);
  return 0;
}
