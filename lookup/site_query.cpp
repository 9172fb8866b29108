// The single-site lookup: the input field's text becomes the address of the
// catalogue page for that site, which the browser opens.
#include <string_view>

#include "app/form1_description.h"
#include "app/unit1.h"
#include "lookup/launch.h"
#include "settings/settings.h"

std::int32_t QueryStatus = 0;
std::string InputText;
std::string InputCopy;
std::string QueryUrl;

namespace {

const char* kRussianWarningText = "пример для поля ввода:  " EXAMPLE_DOMAIN "  или   www." EXAMPLE_DOMAIN
                                  "   или  http://www." EXAMPLE_DOMAIN "  ";
const char* kRussianWarningCaption = "              Введите, пожалуйста, www-имя сервера !";
const char* kEnglishWarningText = "Example for input field:  " EXAMPLE_DOMAIN "  or   www." EXAMPLE_DOMAIN
                                  "   or  http://www." EXAMPLE_DOMAIN "  ";
const char* kEnglishWarningCaption = "             Input, please, sever www-name !";

std::string CatalogueQuery(std::string_view sitePart) {
  return "http://" + Settings.catalogueHost + "/yca/cy/ch/" + std::string(sitePart);
}

// The length of the scheme in front of the site name: "http://" or
// "https://", exactly and in lower case; 0 when there is none.
std::size_t SchemeLength(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://"})
    if (text.substr(0, scheme.size()) == scheme) return scheme.size();
  return 0;
}

}  // namespace

void TForm1::BuildSiteQuery() {
  const std::string& text = (*this)["Edit1"].Text();
  if (text.empty()) {
    if (InterfaceLanguage == 1) {
      CurrentPlatform().MessageBox(kRussianWarningText, kRussianWarningCaption);
      QueryStatus = 11;
      return;
    }
    if (InterfaceLanguage == 2) {
      CurrentPlatform().MessageBox(kEnglishWarningText, kEnglishWarningCaption);
      QueryStatus = 11;
      return;
    }
  }
  QueryStatus = 3;
  InputText = text;
  InputCopy = InputText;
  if (std::size_t scheme = SchemeLength(InputText)) {
    Component& scratch = (*this)["Edit2"];
    scratch.SetText(std::string_view(InputCopy).substr(scheme));
    QueryUrl = CatalogueQuery(scratch.Text());
  } else {
    QueryUrl = CatalogueQuery(InputText);
  }
}

namespace {

void QueryFromInputField(TForm1& form) {
  form.BuildSiteQuery();
  if (QueryStatus == 11) return;
  LaunchInBrowser(&form, QueryUrl);
}

void QueryFromClipboard(TForm1& form) {
  Component& field = form["Edit1"];
  field.SetText("");
  field.PasteText(CurrentPlatform().ClipboardText());
  QueryFromInputField(form);
}

}  // namespace

void TForm1::Button1Click(Component&) { QueryFromInputField(*this); }
void TForm1::N2Click(Component&) { QueryFromInputField(*this); }
void TForm1::Inputstring1Click(Component&) { QueryFromInputField(*this); }
void TForm1::Button2Click(Component&) { QueryFromClipboard(*this); }
void TForm1::N1Click(Component&) { QueryFromClipboard(*this); }
void TForm1::Clipboard1Click(Component&) { QueryFromClipboard(*this); }
