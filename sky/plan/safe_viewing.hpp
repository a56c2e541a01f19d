// How to look at the Sun without harm: the line that ends the plan's table
// and goes with every calendar entry and picture made for observers.
#pragma once

namespace quorvel::sky {

// Three lines, each ending in a newline.
inline constexpr const char* SafeViewing =
    "Never look at the Sun with the naked eye, or through binoculars, a telescope or a camera\n"
    "without a proper solar filter over its front: use certified solar viewing glasses (ISO\n"
    "12312-2) or a filter made for the instrument, or project the Sun's image onto a card.\n";

}  // namespace quorvel::sky
