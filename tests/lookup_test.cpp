// The single-site lookup: the query address, the warnings, the six commands
// and the two ways of launching.
#include "support/app_fixture.h"

namespace {

// Drives the main window through the AppTest fixture and checks what its commands leave behind. A
// test fills Edit1 and either calls BuildSiteQuery or clicks an item by name. It then reads the
// globals QueryStatus, QueryUrl, InputText and InputCopy, and the launches, boxes and modals the
// scripted platform has recorded. Those records pile up within a test, so counts and indexes hold
// only if the lists are cleared between steps.
const std::string kPrefix = "http://yaca.yandex.ru/yca/cy/ch/";
const char* kRussianText = "пример для поля ввода:  example.com  или   www.example.com   или  http://www.example.com  ";
// Compared whole with the box's caption, so the leading spaces count.
const char* kRussianCaption = "              Введите, пожалуйста, www-имя сервера !";
const char* kEnglishText = "Example for input field:  example.com  or   www.example.com   or  http://www.example.com  ";
const char* kEnglishCaption = "             Input, please, sever www-name !";

struct QueryCase {
  std::string input;
  std::string sitePart;  // what follows the prefix; unused on a warning
  std::string edit2;     // the scratch field afterwards
};

TEST_F(AppTest, BuildSiteQueryInBothLanguages) {
  // clang-format off
  const QueryCase cases[] = {
      {"www.example.com", "www.example.com", "previous"},
      {"example.com", "example.com", "previous"},
      {"   ", "   ", "previous"},
      {"h", "h", "previous"},
      {"ht", "ht", "previous"},
      {"htt", "htt", "previous"},
      {"http", "http", "previous"},
      {"httpbin.org", "httpbin.org", "previous"},
      {"http://", "", ""},
      {"http://www.example.com", "www.example.com", "www.example.com"},
      {"https://example.com/path", "example.com/path", "example.com/path"},
      {"HTTP://example.com", "HTTP://example.com", "previous"},
      {"Http://example.com", "Http://example.com", "previous"},
      {" http://example.com", " http://example.com", "previous"},
      {"http://пример.рф", "пример.рф", "пример.рф"},
      {"сайт.рф", "сайт.рф", "previous"},
      {"a b%20c\"d", "a b%20c\"d", "previous"},
  };
  // clang-format on
  TForm1& form = Start();
  // One form serves both passes, so the second also shows that a language switch on a used window
  // changes nothing but the warning.
  for (bool russian : {true, false}) {
    if (russian) form.ApplyRussianInterface();
    else form.ApplyEnglishInterface();
    for (const QueryCase& c : cases) {
      SCOPED_TRACE(c.input);
      // Set again for each case, because a case with a scheme overwrites it; "previous" surviving
      // proves the field was not touched.
      form["Edit2"].SetText("previous");
      form["Edit1"].SetText(c.input);
      form.BuildSiteQuery();
      EXPECT_EQ(QueryStatus, 3);
      EXPECT_EQ(QueryUrl, kPrefix + c.sitePart);
      EXPECT_EQ(InputText, c.input);
      EXPECT_EQ(InputCopy, c.input);
      EXPECT_EQ(form["Edit2"].Text(), c.edit2);
      EXPECT_EQ(form["Edit1"].Text(), c.input);
    }
    // Empty input: the warning of the language shown, nothing else changes.
    const std::string before = QueryUrl;
    form["Edit1"].SetText("");
    form.BuildSiteQuery();
    // QueryUrl still holds the last case's address here, so only the status tells that this input
    // gave no query.
    EXPECT_EQ(QueryStatus, 11);
    EXPECT_EQ(QueryUrl, before);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, russian ? kRussianText : kEnglishText);
    EXPECT_EQ(platform.boxes[0].caption, russian ? kRussianCaption : kEnglishCaption);
    // Without this the English pass would find two boxes, the Russian one first.
    platform.boxes.clear();
  }
  // Building the address opens nothing; launching belongs to the commands.
  EXPECT_TRUE(platform.launches.empty());
}

// Only the host is replaced; the scheme and the path "/yca/cy/ch/" stay as in kPrefix.
TEST_F(AppTest, TheCatalogueHostComesFromTheSettings) {
  Conf.catalogueHost = "catalogue.example.org";
  TForm1& form = Start();
  form["Edit1"].SetText("example.com");
  form.Click("Button1");
  ASSERT_EQ(platform.launches.size(), 1u);
  EXPECT_EQ(platform.launches[0].target, "http://catalogue.example.org/yca/cy/ch/example.com");
}

TEST_F(AppTest, QueryCommandsLaunchAsTheBrowserPreferenceSays) {
  using Launch = ScriptedPlatform::Launch;
  const char* typed[] = {"Button1", "Button16", "N2", "Inputstring1"};
  const char* pasted[] = {"Button2", "Button15", "N1", "Clipboard1"};
  TForm1& form = Start();
  // Set after Start, so the program's name has to be read when a command launches, not kept from
  // start-up.
  Conf.browserProgram = "my browser";
  for (int choice : {0, 1, 2}) {
    BrowserChoice = choice;
    // Choice 1 expects {false, &form, "my browser", url}; choices 0 and 2 expect {true, &form, "",
    // url}, with no program named.
    const bool named = choice == 1;
    for (const char* item : typed) {
      SCOPED_TRACE(item);
      platform.launches.clear();
      form["Edit1"].SetText("www.example.com/a b");
      form.Click(item);
      // The space reaches the launch as typed, not percent-encoded.
      const std::string url = kPrefix + "www.example.com/a b";
      EXPECT_EQ(platform.launches, (std::vector<Launch>{{!named, &form, named ? "my browser" : "", url}}));
    }
    for (const char* item : pasted) {
      SCOPED_TRACE(item);
      platform.launches.clear();
      // Text left in the field shows that a paste command replaces it rather than adding to it.
      form["Edit1"].SetText("typed before");
      platform.clipboard = "http://www.pasted.example\r\nsecond line";
      form.Click(item);
      // The field keeps the scheme and loses the line end and second line; the launched address
      // loses the scheme too.
      EXPECT_EQ(form["Edit1"].Text(), "http://www.pasted.example");
      EXPECT_EQ(platform.launches,
                (std::vector<Launch>{{!named, &form, named ? "my browser" : "", kPrefix + "www.pasted.example"}}));
    }
  }
}

TEST_F(AppTest, APasteCommandWithAnEmptyClipboardWarnsAndLaunchesNothing) {
  TForm1& form = Start();
  form["Edit1"].SetText("example.com");
  // Gives QueryUrl a known value and makes the one launch counted at the end.
  form.Click("Button1");
  const std::string before = QueryUrl;
  form["Edit1"].SetText("typed");
  platform.clipboard = "";
  form.Click("Button2");
  // The empty clipboard still replaces "typed", which is why the empty-input warning follows.
  EXPECT_EQ(form["Edit1"].Text(), "");
  EXPECT_EQ(QueryStatus, 11);
  EXPECT_EQ(QueryUrl, before);
  EXPECT_EQ(platform.launches.size(), 1u);
  EXPECT_EQ(platform.boxes.size(), 1u);
}

TEST_F(AppTest, APasteKeepsTheFieldsLimit) {
  TForm1& form = Start();
  // 1,048,576 characters, of which the field and the address keep the first 500.
  platform.clipboard = std::string(1 << 20, 'x');
  form.Click("N1");
  EXPECT_EQ(form["Edit1"].Text(), std::string(500, 'x'));
  EXPECT_EQ(QueryUrl, kPrefix + std::string(500, 'x'));
}

TEST_F(AppTest, HelpAndAboutCommands) {
  Conf.helpPageEnglish = "https://help.example/en";
  Conf.helpPageRussian = "https://help.example/ru";
  Conf.makerSite = "https://maker.example/";
  TForm1& form = Start();
  form.Click("HelponWEB1");
  form.Click("Web1");
  (*AboutBox)["Label2"].Owner().Click("Label2");
  AboutBox1->Click("Label2");
  using Launch = ScriptedPlatform::Launch;
  // The second member is the window the click came from, so each box must launch in its own name.
  EXPECT_EQ(platform.launches, (std::vector<Launch>{{true, &form, "", "https://help.example/en"},
                                                    {true, &form, "", "https://help.example/ru"},
                                                    {true, AboutBox, "", "https://maker.example/"},
                                                    {true, AboutBox1, "", "https://maker.example/"}}));
  form.Click("About1");
  form.Click("N6");
  EXPECT_EQ(platform.modals, (std::vector<const Form*>{AboutBox1, AboutBox}));
  EXPECT_EQ(AboutBox->Caption(), "О программе");
  EXPECT_EQ(AboutBox1->Caption(), "About");
  EXPECT_EQ((*AboutBox)["Label2"].Caption(), "https://maker.example/");
}

// Both boxes show one text for the maker's site, short enough to read in
// the link's place; the link opens the whole address.
TEST_F(AppTest, AboutBoxesShowOneShortLinkText) {
  // clang-format off
  const struct {
    // Web addresses that are too long keep their first 13 and last 14 characters around an
    // ellipsis, 28 in all. File addresses, drive paths with either slash and network shares show a
    // fixed text instead.
    std::string address, shown;
  } cases[] = {
      {"https://maker.example/", "https://maker.example/"},
      {"file:///usr/share/brindlemark/index.html", "Brindlemark home page"},
      {"Z:\\tmp\\unpacked\\Brindlemark\\docs\\index.html", "Brindlemark home page"},
      {"c:/Users/\xC8\xE2\xE0\xED/Brindlemark/docs/index.html", "Brindlemark home page"},
      {"\\\\server\\share\\docs\\index.html", "Brindlemark home page"},
      {"https://www.brindlemark.example/about/the/program.html", "https://www.b\u2026e/program.html"},
      {"https://пример.example/страница/о-программе.html", "https://приме\u2026программе.html"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    WriteFile(dir / "brindlemark.conf", "maker_site = " + c.address + "\n");
    // The file is read again here. The single launch expected below also relies on the restart
    // leaving the list of launches empty.
    Restart();
    EXPECT_EQ((*AboutBox)["Label2"].Caption(), c.shown);
    EXPECT_EQ((*AboutBox1)["Label2"].Caption(), c.shown);
    // Counts characters, not bytes, since the Cyrillic letters and the ellipsis take several bytes
    // each.
    EXPECT_LE(Utf8Length(c.shown), kAboutLinkLength);
    AboutBox1->Click("Label2");
    ASSERT_EQ(platform.launches.size(), 1u);
    EXPECT_EQ(platform.launches[0].target, c.address);
  }
}

TEST_F(AppTest, HelpPagesDefaultToThePagesShippedWithTheProgram) {
  TForm1& form = Start();
  form.Click("HelponWEB1");
  form.Click("Web1");
  ASSERT_EQ(platform.launches.size(), 2u);
  for (const auto& launch : platform.launches) {
    ASSERT_EQ(launch.target.rfind("file:///", 0), 0u) << launch.target;
    EXPECT_TRUE(Exists(launch.target.substr(7))) << launch.target;
  }
  EXPECT_NE(platform.launches[0].target.find("help-en.html"), std::string::npos);
  EXPECT_NE(platform.launches[1].target.find("help-ru.html"), std::string::npos);
}

}  // namespace
