// The single-site lookup: the text of the input field becomes the address of
// the catalogue page for that site, which the browser opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The example site name shown in the input field's hint and in the warnings.
#define EXAMPLE_DOMAIN "example.com"

struct SiteQueryWarning {
  const char* text;
  const char* caption;
};

struct SiteQuery {
  // Set for an empty input in a known language: the warning to show, and
  // nothing is composed.
  std::optional<SiteQueryWarning> warning;
  std::size_t schemeLength = 0;  // of the "http://" or "https://" removed
  std::string sitePart;          // the input without that scheme
  std::string url;               // "http://", the catalogue host, "/yca/cy/ch/", the site part
};

// Composes the catalogue query for the input text. An empty input gives the
// warning of `language` (1 Russian, 2 English); in any other language it is
// composed as it is.
SiteQuery ComposeSiteQuery(std::string_view input, std::int32_t language, std::string_view catalogueHost);
