// The map's projection through PROJ, loaded (dlopen) by `map` alone when it
// draws, so that quorvel-sky's start-up and its other commands never load it.
#pragma once

#include <string>
#include <variant>

#include "sky/figures/map_figure.hpp"

namespace quorvel::sky::cli {

// The projection of the PROJ string (sky/maps/projection_text.hpp's, which
// reads files or the network nowhere), from longitude and latitude to its
// plane; or one line saying why there is none (PROJ missing, a projection it
// does not know, one that is not from longitude and latitude to a plane).
// The function keeps PROJ open while it lives.
std::variant<figures::MapProjection, std::string> OpenProjection(const std::string& definition);

}  // namespace quorvel::sky::cli
