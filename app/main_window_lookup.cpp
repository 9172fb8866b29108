// Names follow the window description. The single-site lookup commands of
// the main window: the input field's text, or the clipboard's, becomes the
// address of the catalogue page for that site, which the browser opens.
#include <string_view>

#include "app/main_window.h"
#include "lookup/site_query.h"

void TForm1::BuildSiteQuery() {
  const std::string& text = (*this)["Edit1"].Text();
  const SiteQuery query = ComposeSiteQuery(text, InterfaceLanguage, LookupUrl(Conf));
  if (query.warning) {
    ShowBox(*query.warning);
    QueryStatus = kQueryEmptyInput;
    return;
  }
  QueryStatus = kQueryComposed;
  InputText = text;
  InputCopy = InputText;
  if (query.schemeLength != 0) (*this)["Edit2"].SetText(query.sitePart);
  QueryUrl = query.url;
}

void TForm1::QueryFromInputField() {
  BuildSiteQuery();
  if (QueryStatus == kQueryEmptyInput) return;
  ShowInBrowser(QueryUrl);
}

void TForm1::QueryFromClipboard() {
  Component& field = (*this)["Edit1"];
  field.SetText("");
  field.PasteText(CurrentPlatform().ClipboardText());
  QueryFromInputField();
}
