// Sites as users give them (sky/places/places.hpp), with the messages that say
// why a text is none; and the gazetteer, read only when a name is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
GivenSiteText LookUpSite(std::string_view text);

// The gazetteer, loaded on first use and kept for the run (thread-safe).
const Gazetteer& TheGazetteer();

}  // namespace quorvel::sky::writers
