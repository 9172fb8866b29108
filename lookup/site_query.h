// The single-site lookup: the text of the input field becomes the address of
// the catalogue page for that site, which the browser opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/url_template.h"
#include "texts/interface_text.h"

struct SiteQuery {
  // Set for an empty input in a known language: the warning to show, and
  // nothing is composed.
  std::optional<BoxText> warning;
  std::size_t schemeLength = 0;  // of the "http://" or "https://" removed
  std::string sitePart;          // the input without that scheme
  std::string url;               // the lookup address of the site part
};

// Composes the catalogue query for the input text. An empty input gives the
// warning of `language` (kRussian or kEnglish); in any other language it is
// composed as it is.
// The address is `lookup` with the site part, byte for byte, for its host.
SiteQuery ComposeSiteQuery(std::string_view input, std::int32_t language, const UrlTemplate& lookup);
// The same with "http://", the catalogue host, "/yca/cy/ch/", the site part.
SiteQuery ComposeSiteQuery(std::string_view input, std::int32_t language, std::string_view catalogueHost);
