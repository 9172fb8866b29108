// BuildSiteQuery and the six lookup commands on arbitrary text, through the
// main window and the scripted platform. The first byte picks the language,
// whether the text is typed or comes from the clipboard, and the command.
// Checked: an empty field gives the warning and launches nothing; otherwise
// exactly one launch, of a query URL that starts with "http://", the
// catalogue host and "/yca/cy/ch/", followed by the field's text with at
// most a leading "http://" or "https://" removed; the field keeps at most
// 500 characters.
#include <cstdint>

#include "app/main_window.h"
#include "fuzz/fuzz_support.h"
#include "settings/settings.h"
#include "support/scripted_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScriptedPlatform& platform = *new ScriptedPlatform;
  const fuzz::InWorkFolder inFolder;
  static TForm1* form = [] {
    fuzz::WorkFolder();
    ResetProgramState();
    ResolveStartupDirectory();
    fuzz::WriteBytes(fuzz::In("sett.txt"), fuzz::WorkFolder() + "/");
    TForm1* f = nullptr;
    CreateForm(f);
    return f;
  }();
  if (size == 0) return 0;
  const std::uint8_t how = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  if (how & 1) form->ApplyEnglishInterface();
  else form->ApplyRussianInterface();
  BrowserChoice = how & 2 ? 1 : 0;
  Conf.catalogueHost = how & 4 ? "catalogue.example.org" : "yaca.yandex.ru";
  const bool paste = how & 8;
  static const char* const typed[] = {"Button1", "Button16", "N2", "Inputstring1"};
  static const char* const pasted[] = {"Button2", "Button15", "N1", "Clipboard1"};
  const char* control = (paste ? pasted : typed)[(how >> 4) & 3];

  platform.boxes.clear();
  platform.launches.clear();
  platform.exceptions.clear();
  const std::string previousUrl = QueryUrl;
  Component& field = (*form)["Edit1"];
  if (paste) {
    field.SetText("left over");
    platform.clipboard = text;
  } else {
    field.SetText(text);
  }
  form->Click(control);

  const std::string& shown = field.Text();
  FUZZ_CHECK(Utf8Length(shown) <= 500);
  FUZZ_CHECK(platform.exceptions.empty());
  if (shown.empty()) {
    FUZZ_CHECK(QueryStatus == 11);
    FUZZ_CHECK(platform.boxes.size() == 1 && platform.launches.empty());
    FUZZ_CHECK(QueryUrl == previousUrl);
    return 0;
  }
  FUZZ_CHECK(QueryStatus == 3 && platform.boxes.empty());
  const std::string prefix = "http://" + Conf.catalogueHost + "/yca/cy/ch/";
  FUZZ_CHECK(QueryUrl.starts_with(prefix));
  const std::string_view site = std::string_view(QueryUrl).substr(prefix.size());
  FUZZ_CHECK(site == shown || "http://" + std::string(site) == shown || "https://" + std::string(site) == shown);
  FUZZ_CHECK(InputText == shown && InputCopy == shown);
  FUZZ_CHECK(platform.launches.size() == 1 && platform.launches[0].target == QueryUrl);
  FUZZ_CHECK(platform.launches[0].shell == (BrowserChoice != 1));
  return 0;
}
