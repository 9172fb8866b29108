// Extraction runs, the report and name list, and the removal of repeated
// names, on real files in a temporary data directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/file_streams.h"
#include "report/batch_run.h"
#include "report/duplicate_removal.h"
#include "report/extraction.h"
#include "report/report_writer.h"
#include "support/plain_removal.h"
#include "support/report_bytes.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

const std::string kAlt = "\xDF\xED\xE4\xE5\xEA\xF1\x20\xF6\xE8\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF";

// A row as the report holds it, with `host` standing for the host's bytes
// as written.
std::string Row(Layout layout, const std::string& host) {
  const bool data = layout == Layout::DataFile;
  return (data ? "<tr> <td width=\"75%\">" : "<tr> <td width=\"70%\">") + "<CENTER>"s + host + "</td>" +
         (data ? " <td width=\"25%\">" : " <td width=\"30%\">") +
         "<CENTER><a href=\"http://www.yandex.ru/cy?base=0&host=" + host +
         "\"><img src=\"http://www.yandex.ru/cycounter?" + host +
         (data ? "\"width=88  height=31 alt=\"" : "\"width=88 align=\"middle\" height=31 alt=\"") + kAlt +
         "\" border=0></a></td> </tr>\n\n";
}

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

// The staged line and separator line of one source line's text.
std::string Staged(Layout layout, const std::string& text) {
  const bool data = layout == Layout::DataFile;
  return Spaces(11) + text + Spaces(data ? 15 : 23) + "\n" + Spaces(data ? 6 : 19) + "\n";
}

class ReportFiles : public ::testing::Test {
 protected:
  std::string In(const std::string& name) const { return dir / name; }
  RunFiles Files() const {
    return RunFiles::From([this](std::string_view name) { return dataDir + std::string(name); });
  }
  // An extraction run from `source`; `rows` holds the rows it wrote.
  std::optional<FileError> Extract(Layout layout, const std::string& source) {
    ExtractionResult result = RunExtraction({Files(), layout, engineHost, schemes}, source);
    rows = result.rows;
    return result.error;
  }
  std::optional<FileError> Run(Layout layout, const std::string& source) {
    WriteFile(In("src.txt"), source);
    return Extract(layout, In("src.txt"));
  }
  std::optional<FileError> Remove() { return RemoveRepeatedNames(Files(), engineHost).error; }
  std::vector<std::string> ReadsOf(const std::string& content, LineEnds mode, std::size_t limit) {
    WriteFile(In("lines"), content);
    LineReader reader;
    EXPECT_FALSE(reader.Open(In("lines"), mode));
    std::vector<std::string> reads;
    std::string_view line;
    while (reader.ReadLine(line, limit)) reads.emplace_back(line);
    EXPECT_FALSE(reader.Error());
    return reads;
  }

  TempDir dir;
  std::string dataDir = dir.Path() + "/";
  std::string engineHost = "www.yandex.ru";
  AddressSchemes schemes = AddressSchemes::Http;
  std::int32_t rows = -1;
};

// --- reading -------------------------------------------------------------

TEST_F(ReportFiles, ReadsStopAtTheLimitAndAfterLineEnds) {
  const std::string x29998(29998, 'x'), x29999(29999, 'x');
  struct Case {
    const char* what;
    std::string content;
    LineEnds mode;
    std::size_t limit;
    std::vector<std::string> reads;
  };
  // clang-format off
  const Case cases[] = {
      {"CR LF line of 29999 characters", x29998 + "\r\n", LineEnds::Translate, 29999, {x29998 + "\n"}},
      {"one character more", x29999 + "\r\n", LineEnds::Translate, 29999, {x29999, "\n"}},
      {"lone CR before CR LF", x29998 + "\r\r\n", LineEnds::Translate, 29999, {x29998 + "\r", "\n"}},
      {"no line end", x29999 + "y", LineEnds::Translate, 29999, {x29999, "y"}},
      {"lone CR, Ctrl+Z and NUL are bytes", "a\rb\r\n\x1a\0\r"s, LineEnds::Translate, 29999,
       {"a\rb\n", "\x1a\0\r"s}},
      {"raw keeps CR LF", "a\r\nb", LineEnds::Raw, 29999, {"a\r\n", "b"}},
      {"name of 99 with line end", std::string(98, 'n') + "\n", LineEnds::Raw, 99, {std::string(98, 'n') + "\n"}},
      {"name of 100", std::string(99, 'n') + "\n", LineEnds::Raw, 99, {std::string(99, 'n'), "\n"}},
      {"name of 151", std::string(150, 'n') + "\n", LineEnds::Raw, 99,
       {std::string(99, 'n'), std::string(51, 'n') + "\n"}},
      {"empty file", "", LineEnds::Translate, 29999, {}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ReadsOf(c.content, c.mode, c.limit), c.reads) << c.what;
}

TEST_F(ReportFiles, TranslationAcrossBlocks) {
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "abcdefghi\r\n";  // > 1 MiB
  const auto reads = ReadsOf(content, LineEnds::Translate, 29999);
  ASSERT_EQ(reads.size(), 100000u);
  for (const auto& r : reads) ASSERT_EQ(r, "abcdefghi\n");
}

// --- report pieces ---------------------------------------------------------

TEST_F(ReportFiles, RowBytesInBothLayouts) {
  const std::string dataRow =
      "<tr> <td width=\"75%\"><CENTER>a.ru</td> <td width=\"25%\"><CENTER><a href=\"http://www.yandex.ru/"
      "cy?base=0&host=a.ru\"><img src=\"http://www.yandex.ru/cycounter?a.ru\"width=88  height=31 alt=\"" +
      kAlt + "\" border=0></a></td> </tr>\n\n";
  const std::string chosenRow =
      "<tr> <td width=\"70%\"><CENTER>a.ru</td> <td width=\"30%\"><CENTER><a href=\"http://www.yandex.ru/"
      "cy?base=0&host=a.ru\"><img src=\"http://www.yandex.ru/cycounter?a.ru\"width=88 align=\"middle\" "
      "height=31 alt=\"" +
      kAlt + "\" border=0></a></td> </tr>\n\n";
  for (auto [layout, expected] : {std::pair{Layout::DataFile, dataRow}, std::pair{Layout::ChosenFile, chosenRow}}) {
    ByteWriter out;
    ASSERT_FALSE(out.Open(In("row")));
    ReportRowWriter(layout, "www.yandex.ru").WriteRow(out, "a.ru");
    ASSERT_FALSE(out.Close());
    EXPECT_EQ(ReadFile(In("row")), expected);
  }
}

// A file that a writer opens is emptied when it holds bytes, and a new
// empty file is taken as it is.
TEST_F(ReportFiles, AWriterEmptiesTheFileItOpens) {
  WriteFile(In("held"), std::string(100000, 'x'));
  WriteFile(In("empty"), "");
  for (const char* name : {"held", "empty", "new"}) {
    ByteWriter out;
    ASSERT_FALSE(out.Open(In(name))) << name;
    out.Write("new bytes");
    ASSERT_FALSE(out.Close()) << name;
    EXPECT_EQ(ReadFile(In(name)), "new bytes") << name;
  }
}

// The first byte of a host is taken without a test; in the report it is
// written as an entity when it could end the attribute or open a tag, while
// the name list keeps the raw bytes. Format directives stay plain bytes.
TEST_F(ReportFiles, FirstByteOfAHost) {
  struct Case {
    std::string host, written;
  };
  const Case cases[] = {{"\"a", "&quot;a"}, {"'a", "&#39;a"}, {"<a", "&lt;a"},  {">a", "&gt;a"},
                        {"&a", "&amp;a"},   {" ", " "},       {"%s%n", "%s%n"}, {"\t\xE0", "\t\xE0"}};
  for (const Case& c : cases) {
    ByteWriter report, names;
    ASSERT_FALSE(report.Open(In("r")));
    ASSERT_FALSE(names.Open(In("n")));
    HostSink sink(report, names, Layout::DataFile, "www.yandex.ru");
    sink(c.host);
    ASSERT_FALSE(report.Close());
    ASSERT_FALSE(names.Close());
    EXPECT_EQ(ReadFile(In("r")), Row(Layout::DataFile, c.written)) << c.host;
    EXPECT_EQ(ReadFile(In("n")), c.host + "\n");
    EXPECT_EQ(sink.Rows(), 1);
  }
}

// --- extraction runs -----------------------------------------------------

TEST_F(ReportFiles, EmptySourceGivesEmptyReport) {
  for (Layout layout : {Layout::DataFile, Layout::ChosenFile}) {
    ASSERT_FALSE(Run(layout, ""));
    EXPECT_EQ(ReadFile(In("out.html")), kHeader + kTrailer);
    EXPECT_EQ(ReadFile(In("outdata.txt")), "");
    EXPECT_EQ(ReadFile(In("o.txt")), "");
    EXPECT_EQ(rows, 0);
  }
}

TEST_F(ReportFiles, SmallSourceInBothLayouts) {
  engineHost = "www.yandex.ru";
  const std::string source = "see http://a.ru/x and 'http://\"q'\r\nHTTP://B.RU\r\n\r\nlast http://a.ru";
  for (Layout layout : {Layout::DataFile, Layout::ChosenFile}) {
    ASSERT_FALSE(Run(layout, source));
    EXPECT_EQ(ReadFile(In("o.txt")), Staged(layout, "see http://a.ru/x and 'http://\"q' ") +
                                         Staged(layout, "HTTP://B.RU ") + Staged(layout, " ") +
                                         Staged(layout, "last http://a.ru"));
    EXPECT_EQ(ReadFile(In("out.html")), kHeader + Row(layout, "a.ru") + Row(layout, "&quot;q") + Row(layout, "B.RU") +
                                            Row(layout, "a.ru") + kTrailer);
    EXPECT_EQ(ReadFile(In("outdata.txt")), "a.ru\n\"q\nB.RU\na.ru\n");
    EXPECT_EQ(rows, 4);
  }
}

TEST_F(ReportFiles, EngineHostIsWrittenAsBytes) {
  engineHost = "e%s.example";
  ASSERT_FALSE(Run(Layout::DataFile, "http://a.ru"));
  EXPECT_NE(ReadFile(In("out.html")).find("<a href=\"http://e%s.example/cy?base=0&host=a.ru\">"), std::string::npos);
}

TEST_F(ReportFiles, StagingOfSourceLines) {
  const std::string x29999(29999, 'x');
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> texts;
  };
  // clang-format off
  const Case cases[] = {
      {"text stops at the first NUL", "a http://x.ru\0 http://y.ru\r\nb\r\n"s, {"a http://x.ru", "b "}},
      {"lone CR kept, LF line end replaced", "a\rb\nc", {"a\rb ", "c"}},
      {"long line staged as two", x29999 + "yz\r\n", {x29999, "yz "}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ASSERT_FALSE(Run(Layout::DataFile, c.source));
    std::string expected;
    for (const auto& t : c.texts) expected += Staged(Layout::DataFile, t);
    EXPECT_EQ(ReadFile(In("o.txt")), expected) << c.what;
  }
  EXPECT_EQ(ReadFile(In("outdata.txt")), "");
}

// A source line cut at 29999 characters between the colon and the host
// leaves a host of one space; a cut inside "http:" loses the address.
TEST_F(ReportFiles, AddressCutBySourceRead) {
  const struct {
    std::size_t before;
    std::string names;
  } cases[] = {{29988, "a.ru\n"}, {29992, " \n"}, {29994, " \n"}, {29996, ""}};
  for (const auto& c : cases) {
    ASSERT_FALSE(Run(Layout::DataFile, std::string(c.before, 'x') + "http://a.ru\r\n"));
    EXPECT_EQ(ReadFile(In("outdata.txt")), c.names) << c.before;
  }
}

// A staged line longer than 29999 bytes is read back in two pieces; the
// first piece holds the leading margin and 29988 bytes of text. A host that
// reaches the end of that piece ends there; one that would start past it is
// not found, nor is an "http:" cut by the break.
TEST_F(ReportFiles, AddressCutByStagingRead) {
  // clang-format off
  const struct {
    std::size_t before;
    std::string names;
  } cases[] = {
      {29978, "ab\n"},  // text ends 1 byte into the margin of the first piece
      {29979, "ab\n"},  // "ab" ends exactly at the end of the piece
      {29980, "a\n"},   // cut inside the host
      {29981, ""},      // the host would start at the end of the piece
      {29982, ""},      // the piece ends "http:/"
      {29984, ""},      // "http:" cut
  };
  // clang-format on
  for (Layout layout : {Layout::DataFile, Layout::ChosenFile}) {
    for (const auto& c : cases) {
      ASSERT_FALSE(Run(layout, std::string(c.before, 'x') + "http://ab"));
      EXPECT_EQ(ReadFile(In("outdata.txt")), c.names) << c.before;
    }
  }
}

// An "https://" cut by a read of the source (at 29999 characters) or of the
// staging file (the first piece holds 29988 bytes of text): as for "http://",
// a byte further on. With secure addresses off none of these is found.
TEST_F(ReportFiles, SecureAddressCutByReads) {
  // clang-format off
  const struct {
    const char* what;
    std::size_t before;
    std::string tail;
    std::string names;
  } cases[] = {
      {"source read cuts the host", 29988, "https://a.ru\r\n", "a.r\n"},
      {"source read ends after https://", 29991, "https://a.ru\r\n", " \n"},
      {"source read ends after https:", 29993, "https://a.ru\r\n", " \n"},
      {"source read ends inside https:", 29994, "https://a.ru\r\n", ""},
      {"staging read ends with the host", 29978, "https://ab", "ab\n"},
      {"staging read ends inside the host", 29979, "https://ab", "a\n"},
      {"host would start at the piece's end", 29980, "https://ab", ""},
      {"staging read ends https:/", 29981, "https://ab", ""},
      {"staging read cuts https:", 29983, "https://ab", ""},
  };
  // clang-format on
  for (AddressSchemes s : {AddressSchemes::Http, AddressSchemes::HttpAndHttps}) {
    schemes = s;
    for (const auto& c : cases) {
      ASSERT_FALSE(Run(Layout::DataFile, std::string(c.before, 'x') + c.tail));
      EXPECT_EQ(ReadFile(In("outdata.txt")), s == AddressSchemes::Http ? "" : c.names) << c.what;
    }
  }
}

TEST_F(ReportFiles, OwnOutputAsSourceReadsEmpty) {
  for (const char* name : {"outdata.txt", "out.html", "o.txt"}) {
    WriteFile(In(name), "http://a.ru http://b.ru\n");
    ASSERT_FALSE(Extract(Layout::ChosenFile, In(name))) << name;
    EXPECT_EQ(rows, 0) << name;
    EXPECT_EQ(ReadFile(In("out.html")), kHeader + kTrailer) << name;
  }
}

TEST_F(ReportFiles, RunFailures) {
  ASSERT_EQ(::mkdir(In("folder").c_str(), 0777), 0);
  struct Case {
    const char* what;
    std::string dataDir, source, full;
    FileError error;
  };
  // clang-format off
  const Case cases[] = {
      {"missing source", dataDir, In("indata.txt"), "", {FileAction::Open, In("indata.txt"), ENOENT}},
      {"data directory gone", In("gone/"), In("src.txt"), "",
       {FileAction::Open, In("gone/outdata.txt"), ENOENT}},
      {"source is a folder", dataDir, In("folder"), "", {FileAction::Read, In("folder"), EISDIR}},
      {"staging file on a full disk", dataDir, In("src.txt"), "o.txt", {FileAction::Write, In("o.txt"), ENOSPC}},
      {"report on a full disk", dataDir, In("src.txt"), "out.html", {FileAction::Write, In("out.html"), ENOSPC}},
  };
  // clang-format on
  WriteFile(In("src.txt"), "http://a.ru\n");
  for (const Case& c : cases) {
    ::unlink(In("o.txt").c_str());
    ::unlink(In("out.html").c_str());
    if (!c.full.empty()) {
      ASSERT_EQ(::symlink("/dev/full", In(c.full).c_str()), 0);
    }
    dataDir = c.dataDir;
    EXPECT_EQ(Extract(Layout::DataFile, c.source), std::optional<FileError>(c.error)) << c.what;
  }
}

// --- repeated names --------------------------------------------------------

TEST(RepeatedNamesToRemove, DecisionTable) {
  const struct {
    std::int32_t removeRepeats, addressCount;
    bool remove;
  } cases[] = {{0, 0, false}, {0, 5, false}, {1, 0, false}, {1, 1, false}, {1, 2, true},
               {1, 9, true},  {2, 0, true},  {2, 1, true},  {-1, 0, true}};
  for (const auto& c : cases)
    EXPECT_EQ(RepeatedNamesToRemove(c.removeRepeats, c.addressCount), c.remove)
        << c.removeRepeats << " " << c.addressCount;
}

TEST_F(ReportFiles, RemovalExamples) {
  const std::string y99(99, 'y'), y51(51, 'y');
  struct Case {
    const char* what;
    std::string names, distinct;
    std::vector<std::string> rows;
  };
  // clang-format off
  const Case cases[] = {
      {"first occurrence order", "A\nB\nA\nC\nB\n", "A\nB\nC\n", {"A\n", "B\n", "C\n"}},
      {"one name", "a.ru\n", "a.ru\n", {"a.ru\n"}},
      {"letter case counts", "a\nA\n", "a\nA\n", {"a\n", "A\n"}},
      {"last line without line end", "x\nx", "x\nx", {"x\n", "x"}},
      {"150 characters are two names", y99 + y51 + "\n" + y99 + y51 + "\n", y99 + y51 + "\n", {y99, y51 + "\n"}},
      {"empty list", "", "", {}},
      {"first byte of a name", "\"q\n", "\"q\n", {"&quot;q\n"}},
      // A name is taken up to a NUL, so "ab" and "ab\n" are appended
      // together and read back as the one name "abab\n": "ab\n" is not
      // seen again.
      {"NUL shortens a name", "ab\0x\nab\nabab\nab\n"s, "abab\nab\n", {"ab", "ab\n", "ab\n"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    WriteFile(In("outdata.txt"), c.names);
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_FALSE(Remove()) << c.what;
      EXPECT_EQ(ReadFile(In("ou.txt")), c.distinct) << c.what;
      std::string report = kHeader;
      for (const auto& r : c.rows) report += Row(Layout::DataFile, r);
      EXPECT_EQ(ReadFile(In("oud.html")), report + kTrailer) << c.what;
    }
    EXPECT_EQ(ReadFile(In("outdata.txt")), c.names);
  }
}

TEST_F(ReportFiles, RemovalFailures) {
  EXPECT_EQ(Remove(), std::optional<FileError>({FileAction::Open, In("outdata.txt"), ENOENT}));
  EXPECT_FALSE(Exists(In("oud.html")));
  WriteFile(In("outdata.txt"), "a\nb\n");
  ASSERT_EQ(::symlink("/dev/full", In("ou.txt").c_str()), 0);
  EXPECT_EQ(Remove(), std::optional<FileError>({FileAction::Write, In("ou.txt"), ENOSPC}));
}

TEST_F(ReportFiles, RemovalMatchesThePlainMethod) {
  std::mt19937 random(20240601);
  const std::string alphabet = "aab\0\r\""s;
  const std::size_t lengths[] = {0, 1, 2, 3, 97, 98, 99, 100, 101, 150, 198, 199};
  for (int round = 0; round < 300; ++round) {
    std::string list;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      const std::size_t length = lengths[random() % std::size(lengths)];
      std::string name;
      for (std::size_t k = 0; k < length; ++k) name += random() % 8 ? 'a' : alphabet[random() % alphabet.size()];
      if (random() % 10) name += '\n';
      list += name;
    }
    WriteFile(In("outdata.txt"), list);
    ASSERT_TRUE(PlainRemoveRepeatedNames(In("outdata.txt"), In("oud.html"), In("ou.txt")));
    const std::string plainReport = ReadFile(In("oud.html")), plainDistinct = ReadFile(In("ou.txt"));
    ASSERT_FALSE(Remove());
    ASSERT_EQ(ReadFile(In("oud.html")), plainReport) << "round " << round;
    ASSERT_EQ(ReadFile(In("ou.txt")), plainDistinct) << "round " << round;
  }
}

}  // namespace

// A run that removes repeated names writes the removal's files from the
// names it found; they hold the bytes that the removal of its name list
// gives, long names (read in pieces) included.
TEST_F(ReportFiles, RunsRemovalMatchesTheRemovalOfItsNameList) {
  std::mt19937 random(20261217);
  const std::size_t lengths[] = {1, 2, 5, 96, 97, 98, 99, 100, 150};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> hosts;
    const bool longOnes = round % 3 == 0;
    for (int i = 0; i < 8; ++i) {
      const std::size_t length = lengths[random() % (std::size(lengths) - (longOnes ? 0 : 2))];
      std::string host;
      for (std::size_t k = 0; k < length; ++k) host += "ab.\r"[random() % 4];
      hosts.push_back(host);
    }
    std::string source;
    const int links = static_cast<int>(random() % 30);
    for (int i = 0; i < links; ++i) source += "<a href=\"http://" + hosts[random() % hosts.size()] + "/\">\n";
    WriteFile(In("src.txt"), source);
    BatchRequest request;
    request.files = Files();
    request.sources = {In("src.txt")};
    request.engineHost = engineHost;
    request.removeRepeats = 2;
    const BatchOutcome outcome = RunBatch(request);
    ASSERT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.removed);
    const std::string report = ReadFile(In("oud.html")), distinct = ReadFile(In("ou.txt"));
    ASSERT_FALSE(Remove());
    EXPECT_EQ(report, ReadFile(In("oud.html")));
    EXPECT_EQ(distinct, ReadFile(In("ou.txt")));
  }
}
