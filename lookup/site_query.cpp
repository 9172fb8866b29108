#include "lookup/site_query.h"

namespace {

// The length of the scheme in front of the site name: "http://" or
// "https://", exactly and in lower case; 0 when there is none.
std::size_t SchemeLength(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://"})
    if (text.substr(0, scheme.size()) == scheme) return scheme.size();
  return 0;
}

}  // namespace

SiteQuery ComposeSiteQuery(std::string_view input, std::int32_t language, std::string_view catalogueHost) {
  return ComposeSiteQuery(input, language, CatalogueLookup(catalogueHost));
}

SiteQuery ComposeSiteQuery(std::string_view input, std::int32_t language, const UrlTemplate& lookup) {
  SiteQuery q;
  if (input.empty() && (language == kRussian || language == kEnglish)) {
    q.warning = EmptyInputBox(language);
    return q;
  }
  q.schemeLength = SchemeLength(input);
  q.sitePart = input.substr(q.schemeLength);
  q.url = lookup.For(q.sitePart);
  return q;
}
