#include "lookup/site_query.h"

namespace {

const SiteQueryWarning kRussianWarning{
    "пример для поля ввода:  " EXAMPLE_DOMAIN "  или   www." EXAMPLE_DOMAIN "   или  http://www." EXAMPLE_DOMAIN "  ",
    "              Введите, пожалуйста, www-имя сервера !"};
const SiteQueryWarning kEnglishWarning{
    "Example for input field:  " EXAMPLE_DOMAIN "  or   www." EXAMPLE_DOMAIN "   or  http://www." EXAMPLE_DOMAIN "  ",
    "             Input, please, sever www-name !"};

// The length of the scheme in front of the site name: "http://" or
// "https://", exactly and in lower case; 0 when there is none.
std::size_t SchemeLength(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://"})
    if (text.substr(0, scheme.size()) == scheme) return scheme.size();
  return 0;
}

}  // namespace

SiteQuery ComposeSiteQuery(std::string_view input, std::int32_t language, std::string_view catalogueHost) {
  SiteQuery q;
  if (input.empty() && (language == 1 || language == 2)) {
    q.warning = language == 1 ? kRussianWarning : kEnglishWarning;
    return q;
  }
  q.schemeLength = SchemeLength(input);
  q.sitePart = input.substr(q.schemeLength);
  q.url = "http://";
  q.url += catalogueHost;
  q.url += "/yca/cy/ch/";
  q.url += q.sitePart;
  return q;
}
