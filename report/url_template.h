// An address made from a template in which "{host}" stands for a host: the
// lookup's catalogue page, and the report's counter page and counter image.
// The host goes in byte for byte, with nothing encoded, wherever "{host}"
// stands (as often as it stands there).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class UrlTemplate {
 public:
  // The text around the host, in order: the host stands between each two.
  explicit UrlTemplate(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  // The template of a "{host}" text; nullopt when the text holds no "{host}".
  static std::optional<UrlTemplate> Parse(std::string_view text) {
    static constexpr std::string_view kHost = "{host}";
    std::vector<std::string> pieces;
    for (std::size_t at = 0;;) {
      const std::size_t found = text.find(kHost, at);
      pieces.emplace_back(text.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at));
      if (found == std::string_view::npos) break;
      at = found + kHost.size();
    }
    if (pieces.size() < 2) return std::nullopt;
    return UrlTemplate(std::move(pieces));
  }
  // The address of `host`.
  std::string For(std::string_view host) const {
    std::string url = pieces_.front();
    for (std::size_t i = 1; i < pieces_.size(); ++i) url.append(host).append(pieces_[i]);
    return url;
  }
  const std::vector<std::string>& Pieces() const { return pieces_; }

 private:
  std::vector<std::string> pieces_;
};

// The counter page that each report row links to and the counter image it
// shows. Made from an engine host, they are "http://" HOST "/cy?base=0&host="
// and "http://" HOST "/cycounter?", each followed by the row's host.
struct CounterUrls {
  UrlTemplate page;
  UrlTemplate image;
  CounterUrls(UrlTemplate pageUrl, UrlTemplate imageUrl) : page(std::move(pageUrl)), image(std::move(imageUrl)) {}
  CounterUrls(std::string_view engineHost)  // NOLINT: an engine host is the usual way to name them
      : page(std::vector<std::string>{"http://" + std::string(engineHost) + "/cy?base=0&host=", ""}),
        image(std::vector<std::string>{"http://" + std::string(engineHost) + "/cycounter?", ""}) {}
  CounterUrls(const std::string& engineHost) : CounterUrls(std::string_view(engineHost)) {}
  CounterUrls(const char* engineHost) : CounterUrls(std::string_view(engineHost)) {}
};

// The lookup's catalogue page of a catalogue host: "http://" HOST
// "/yca/cy/ch/" followed by the site.
inline UrlTemplate CatalogueLookup(std::string_view catalogueHost) {
  return UrlTemplate({"http://" + std::string(catalogueHost) + "/yca/cy/ch/", ""});
}
