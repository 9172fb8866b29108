// The addresses of a rating service elsewhere (brindlemark.conf's
// templates), the names made readable for changes.html, the https links a
// run passed over said in the main window, and a run that found nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/site_query.h"
#include "platform/file_streams.h"
#include "platform/native_file.h"
#include "report/readable_text.h"
#include "report/report_writer.h"
#include "settings/settings.h"
#include "support/app_fixture.h"
#include "texts/interface_text.h"

namespace {

// The text as the program stores it: each LF as CR LF where line ends are so stored.
std::string AsStored(std::string text) {
  if (!native::kCrLfLineEnds) return text;
  std::string stored;
  for (char ch : text) stored += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return stored;
}

// The row the report writes for `host` with the conf's counter addresses.
std::string RowOf(const BrindlemarkConf& conf, std::string_view host) {
  TempDir dir;
  ByteWriter out;
  EXPECT_EQ(out.Open(dir / "row"), std::nullopt);
  ReportRowWriter(Layout::DataFile, ReportCounterUrls(conf)).WriteRow(out, host);
  EXPECT_EQ(out.Close(), std::nullopt);
  return ReadFile(dir / "row");
}

std::string Row(std::string_view host, std::string_view page, std::string_view image) {
  return "<tr> <td width=\"75%\"><CENTER>" + std::string(host) + "</td> <td width=\"25%\"><CENTER><a href=\"" +
         std::string(page) + "\"><img src=\"" + std::string(image) +
         "\"width=88  height=31 alt=\"\xDF\xED\xE4\xE5\xEA\xF1\x20\xF6\xE8\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF\" "
         "border=0></a></td> </tr>\n\n";
}

// Each key alone, together, repeated, refused; the host's bytes go in as
// they are (Cyrillic of windows-1251 and of UTF-8, '%', a space in the
// lookup's site part), nothing encoded.
TEST(UrlTemplates, EachKeyAndTheBytesKept) {
  const std::string cp1251 = "\xEA\xEE\xF2.\xF0\xF4";  // "кот.рф" in windows-1251
  // clang-format off
  const struct {
    const char* what;
    std::string conf;
    std::string site;    // the lookup's input
    std::string lookup;  // its address
    std::string host;    // a report row's host
    std::string page, image;
    std::vector<std::string> refused;
  } cases[] = {
      {"no keys: today's addresses", "", "www.a.ru", "http://yaca.yandex.ru/yca/cy/ch/www.a.ru", "a.ru",
       "http://www.yandex.ru/cy?base=0&host=a.ru", "http://www.yandex.ru/cycounter?a.ru", {}},
      {"hosts only", "catalogue_host = cat.example\nengine_host = eng.example\n", "a b", "http://cat.example/yca/cy/ch/a b",
       cp1251, "http://eng.example/cy?base=0&host=" + cp1251, "http://eng.example/cycounter?" + cp1251, {}},
      {"lookup_url", "lookup_url = https://r.example/site/{host}/rank\n", "http://www.сайт.рф",
       "https://r.example/site/www.сайт.рф/rank", "a.ru", "http://www.yandex.ru/cy?base=0&host=a.ru",
       "http://www.yandex.ru/cycounter?a.ru", {}},
      {"counter_image_url", "engine_host = eng.example\ncounter_image_url = https://c.example/{host}.png?x=%20\n",
       "s", "http://yaca.yandex.ru/yca/cy/ch/s", "сайт.рф", "http://eng.example/cy?base=0&host=сайт.рф",
       "https://c.example/сайт.рф.png?x=%20", {}},
      {"counter_page_url, {host} twice", "counter_page_url = https://p.example/?h={host}&again={host}\n", "s",
       "http://yaca.yandex.ru/yca/cy/ch/s", "a.ru", "https://p.example/?h=a.ru&again=a.ru",
       "http://www.yandex.ru/cycounter?a.ru", {}},
      {"a quote cannot end the attribute", "counter_page_url = https://p.example/\"x\"/{host}\n", "s",
       "http://yaca.yandex.ru/yca/cy/ch/s", "a.ru", "https://p.example/&quot;x&quot;/a.ru",
       "http://www.yandex.ru/cycounter?a.ru", {}},
      {"without {host}: refused, the key keeps what it had",
       "lookup_url = https://r.example/{host}\nlookup_url = https://r.example/\ncounter_image_url = {HOST}\n"
       "counter_page_url =\n",
       "s", "https://r.example/s", "a.ru", "http://www.yandex.ru/cy?base=0&host=a.ru",
       "http://www.yandex.ru/cycounter?a.ru", {"lookup_url", "counter_image_url", "counter_page_url"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BrindlemarkConf conf;
    ParseBrindlemarkConf(c.conf, conf);
    EXPECT_EQ(conf.refusedTemplates, c.refused);
    EXPECT_EQ(ComposeSiteQuery(c.site, kEnglish, LookupUrl(conf)).url, c.lookup);
    EXPECT_EQ(RowOf(conf, c.host), AsStored(Row(c.host, c.page, c.image)));
  }
  // The refusal names the file and the key, in either language.
  for (std::int32_t language : {kRussian, kEnglish}) {
    const std::string text =
        RefusedTemplateText(language, "/home/ann/.config/brindlemark/brindlemark.conf", "lookup_url");
    EXPECT_NE(text.find("/home/ann/.config/brindlemark/brindlemark.conf"), std::string::npos);
    EXPECT_NE(text.find("lookup_url"), std::string::npos);
    EXPECT_NE(text.find("{host}"), std::string::npos);
  }
}

// Strict UTF-8, windows-1251 for the rest, and text safe in HTML: no
// character reference at all, so none that HTML forbids.
TEST(ReadableText, Table) {
  // clang-format off
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
    std::string html;
  } cases[] = {
      {"ASCII with markup", "a<b>&\"c", true, "a&lt;b&gt;&amp;&quot;c"},
      {"UTF-8 Cyrillic", "новый-сайт.рф", true, "новый-сайт.рф"},
      {"windows-1251", "\xEA\xEE\xF2.\xF0\xF4", false, "кот.рф"},
      {"windows-1251 punctuation", "\xAB\xB9\x98\xBB", false, "«№\xEF\xBF\xBD»"},
      {"overlong NUL", "a\xC0\x80", false, "aАЂ"},
      {"surrogate", "\xED\xA0\x80", false, "н\xC2\xA0Ђ"},
      {"past U+10FFFF", "\xF5\x80\x80\x80", false, "хЂЂЂ"},
      {"cut short", "\xD0", false, "Р"},
      {"4-byte", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"control characters", std::string("a\x01\tb\x7F", 5), true, "a\xEF\xBF\xBD\tb\xEF\xBF\xBD"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8);
    const std::string html = HtmlText(c.bytes);
    EXPECT_TRUE(IsValidUtf8(html));
    EXPECT_EQ(html.find("&#"), std::string::npos);
    EXPECT_EQ(html, c.html);
  }
}

// RFC 3492 labels, names with and without "xn--" labels, and labels that
// do not decode.
TEST(ReadableText, InternationalisedNames) {
  // clang-format off
  const struct {
    std::string host;
    std::optional<std::string> unicode;
  } cases[] = {
      {"xn--e1afmkfd.xn--p1ai", "пример.рф"},
      {"www.XN--E1AFMKFD.xn--p1ai", "www.пример.рф"},
      {"xn----8sbe2acth1al8f.xn--p1ai", "новый-сайт.рф"},
      {"xn--d1acufc.xn--80akhbyknj4f", "домен.испытание"},
      {"xn--mnchen-3ya.de", "münchen.de"},
      {"plain.example", std::nullopt},
      {"xn--.ru", std::nullopt},
      {"xn--e1afmkf!.ru", std::nullopt},
      {"xn--99999999999.ru", std::nullopt},
      {"xn--\xD0\xB0-.ru", std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(UnicodeHostName(c.host), c.unicode) << c.host;
}

using WindowSays = AppTest;

// With https off, every run that passed "https:" links over says how many,
// to how many hosts, in the window's middle panel, in the interface
// language, with no box; a run that passed none empties the line.
TEST_F(WindowSays, SkippedHttpsLinks) {
  TForm1& form = Start();
  // clang-format off
  const struct {
    const char* source;
    std::size_t links, hosts;
  } cases[] = {
      // The last host is the staged line's margin: a space, as --secure finds it.
      {"http://b.ru https://a.ru/x https://a.ru/y HTTPS://c.ru/ https://\n", 4, 3},
      {"http://b.ru\n", 0, 0},
      {"http://b.ru https://a.ru\n", 1, 1},
  };
  // clang-format on
  for (bool english : {false, true}) {
    if (english) form.ApplyEnglishInterface();
    else form.ApplyRussianInterface();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.source) + (english ? "English" : "Russian"));
      platform.Forget();
      WriteFile(dir / "indata.txt", c.source);
      form.Click("Button5");
      EXPECT_TRUE(platform.boxes.empty());
      EXPECT_TRUE(platform.questions.empty());
      EXPECT_EQ(platform.launches.size(), 1u);
      EXPECT_EQ(form["Label5"].Caption(), c.links ? SkippedSecureLinksText(InterfaceLanguage, c.links, c.hosts) : "");
    }
    // The line follows the language.
    form.Click(english ? "Button8" : "Button9");
    EXPECT_EQ(form["Label5"].Caption(), SkippedSecureLinksText(InterfaceLanguage, 1, 1));
  }
  EXPECT_EQ(SkippedSecureLinksText(kEnglish, 1100, 13).rfind("https links skipped: 1100 (hosts: 13).", 0), 0u);
  EXPECT_EQ(SkippedSecureLinksText(kRussian, 1100, 13).rfind("Пропущено ссылок https: 1100 (сайтов: 13).", 0), 0u);
  // With the setting on nothing is passed over.
  form.Click("N27");
  form.Click("Button5");
  EXPECT_EQ(form["Label5"].Caption(), "");
}

// A run that finds no address at all says so, naming the source, and opens
// nothing; its files are written all the same.
TEST_F(WindowSays, NothingFound) {
  TForm1& form = Start();
  for (bool english : {false, true}) {
    if (english) form.ApplyEnglishInterface();
    for (const char* button : {"Button4", "Button5"}) {
      SCOPED_TRACE(std::string(button) + (english ? " English" : " Russian"));
      platform.Forget();
      WriteFile(dir / "indata.txt", "");
      WriteFile(dir / "out.html", "old");
      form.Click(button);
      ASSERT_EQ(platform.boxes.size(), 1u);
      EXPECT_EQ(platform.boxes[0].text, NoAddressesText(InterfaceLanguage, DataPath("indata.txt")));
      EXPECT_TRUE(platform.launches.empty());
      EXPECT_EQ(ReadFile(dir / "out.html"),
                AsStored("<HTML><HEAD><TITLE>Brindlemark</TITLE></HEAD><BODY>\n<center> <BR><BR> "
                         "<table border=\"2\" width=\"500\"> </table><BR></BODY></HTML>\n"));
    }
  }
  EXPECT_NE(NoAddressesText(kRussian, "x").find("\nx\n"), std::string::npos);
  EXPECT_NE(NoAddressesText(kEnglish, "x").find("\nx\n"), std::string::npos);
}

// A template without {host} in the file is said at start-up, in the
// interface language, naming the file and the key.
TEST_F(WindowSays, RefusedTemplateAtStartUp) {
  WriteFile(dir / kConfFile, "counter_page_url = https://p.example/\n");
  WriteFile(dir / "set.txt", "e");
  Start();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, RefusedTemplateText(kEnglish, StartupPath(kConfFile), "counter_page_url"));
}

}  // namespace
