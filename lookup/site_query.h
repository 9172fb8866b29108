// The single-site lookup: the text of the input field becomes the address of
// the catalogue page for that site, which the browser opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "texts/interface_text.h"

struct SiteQuery {
  // Set for an empty input in a known language: the warning to show, and
  // nothing is composed.
  std::optional<BoxText> warning;
  std::size_t schemeLength = 0;  // of the "http://" or "https://" removed
  std::string sitePart;          // the input without that scheme
  std::string url;               // "http://", the catalogue host, "/yca/cy/ch/", the site part
};

// Composes the catalogue query for the input text. An empty input gives the
// warning of `language` (kRussian or kEnglish); in any other language it is
// composed as it is.
SiteQuery ComposeSiteQuery(std::string_view input, std::int32_t language, std::string_view catalogueHost);
