// Sites as users give them (sky/places/places.hpp), with the messages that say
// why a text is none; the gazetteer, read only when a name is given; and the
// world's towns (sky/towns/), opened only when the gazetteer has no match.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/places/gazetteer.hpp"
#include "sky/places/places.hpp"

namespace quorvel::sky::writers {

// A site's text read, or the reason it is none.
struct GivenSiteText {
  std::optional<GivenSite> site;
  std::string problem;  // one line: why the text is neither coordinates nor a known place
};

// The site the text names (sky/places/places.hpp's LookUpSite, on the gazetteer,
// loaded on the first name and kept). The problem begins with the text,
// quoted, and shows accepted sites: an ambiguous or unknown name's lists the
// candidates, any other examples.
// A name not found says why when the time-zone tables could not be read.
GivenSiteText LookUpSite(std::string_view text);
GivenSiteText LookUpSite(std::string_view text, const Gazetteer& gazetteer);

// What sites says when the time-zone tables could not be read (their
// cities are missing), or an empty string.
std::string GazetteerProblem(const Gazetteer& gazetteer);

// The places sites lists for the text: the gazetteer's whose name or zone
// contains it, then the world's towns (sky/towns/towns.hpp) the text names,
// or whose name contains it, the most populous first ("Manchester, England,
// United Kingdom"; the note gives the population). Without a text, the
// gazetteer's alone.
std::vector<NamedPlace> SitesContaining(std::string_view text);

// The gazetteer, loaded on first use and kept for the run (thread-safe).
const Gazetteer& TheGazetteer();

}  // namespace quorvel::sky::writers
