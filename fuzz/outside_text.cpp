// Outside text reaches the JSON and SVG writers whatever its bytes: the
// timing log's observers and times (timings --json, plot --timings), the
// time-zone tables' names and comments (sites --json), and any text of a
// figure (its title, its labels). No abort (nlohmann throws on bytes that are
// no UTF-8), JSON that is valid UTF-8 and reads back, SVG that is valid
// UTF-8 with no character XML 1.0 forbids and no markup but the writer's.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "sky/cli/json.hpp"
#include "sky/cli/places.hpp"
#include "sky/cli/timings.hpp"
#include "sky/figures/figures.hpp"
#include "sky/text/utf8.hpp"

namespace {

using namespace quorvel::sky;

bool Utf8(const std::string& text) {
  return ValidUtf8(text) == text;
}

void CheckJson(const std::string& text) {
  if (!Utf8(text) || !nlohmann::json::accept(text)) std::abort();
}

// Valid UTF-8; no control but tab, LF and CR (XML 1.0's three), no U+FFFE or
// U+FFFF; every < and & the writer's own (an element, an entity).
void CheckSvg(const std::string& svg, std::size_t elements) {
  if (!Utf8(svg)) std::abort();
  if (svg.find("\xEF\xBF\xBE") != std::string::npos) std::abort();
  if (svg.find("\xEF\xBF\xBF") != std::string::npos) std::abort();
  std::size_t opened = 0;
  for (std::size_t i = 0; i < svg.size(); ++i) {
    const auto c = static_cast<unsigned char>(svg[i]);
    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') std::abort();
    if (c == '<') ++opened;
    if (c == '&') {
      const std::size_t end = svg.find(';', i);
      const std::string_view entity = std::string_view(svg).substr(i, end - i + 1);
      if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
          entity != "&apos;") {
        std::abort();
      }
    }
  }
  if (opened != elements) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The text as it is, in any JSON.
  CheckJson(cli::JsonText(nlohmann::ordered_json{{"text", text}, {"list", {text, text}}}, 2));

  // The time-zone tables' places, and the stations' list, as sites writes them.
  std::vector<NamedPlace> places = ZoneTabPlaces(text, "fuzz");
  for (NamedPlace& p : StationPlaces(text)) places.push_back(p);
  NamedPlace raw;
  raw.name = text;
  raw.note = text;
  raw.zone = text;
  places.push_back(raw);
  CheckJson(cli::JsonText(cli::SitesJson(places), 2));

  // A timing log's rows, as timings --json writes them: the observer and the
  // time as the log gives them.
  Timing timing;
  timing.observer = text;
  timing.time = text;
  timing.line = 2;
  TimingsReduction reduction;
  reduction.day = {2012, 6, 6};
  ReducedTiming row;
  row.timing = &timing;
  row.sigma = 1;
  reduction.timings.push_back(row);
  reduction.fit.parallax = 8.8;
  reduction.fit.parallaxSigma = 0.1;
  reduction.fit.parallaxSigmaScaled = 0.1;
  CheckJson(cli::TimingsJson(reduction, {}));

  // plot --timings, its names in a row each; and any figure's texts.
  figures::TimingMark mark;
  mark.observer = text;
  figures::TimingsNotes notes;
  notes.transit = text;
  const std::string figure = svg::SvgText(figures::TimingsFigure({mark}, notes));
  if (!Utf8(figure) || figure.find('\x01') != std::string::npos) std::abort();
  svg::Scene scene;
  scene.width = 10;
  scene.height = 10;
  scene.title = text;
  scene.shapes.emplace_back(svg::Text{{1, 1}, text, 10});
  // <?xml, <svg, <title, </title>, <text, </text>, </svg>
  CheckSvg(svg::SvgText(scene), 7);
  return 0;
}
