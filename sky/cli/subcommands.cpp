// The subcommands of quorvel-sky, in the order the help lists them. A new
// subcommand is a file sky/cli/NAME_command.cpp defining BuildNAME, and one
// line here (its declaration and its entry).
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

// These declarations stand in for a header, so each must match its definition, or the program will
// not link. They must stay outside the unnamed namespace below: declared in there, they would be
// different functions, private to this file.
Runner BuildAlmanac(CLI::App& command);
Runner BuildPredict(CLI::App& command);
Runner BuildContacts(CLI::App& command);
Runner BuildReduce(CLI::App& command);
Runner BuildPlot(CLI::App& command);
Runner BuildMap(CLI::App& command);
Runner BuildPlan(CLI::App& command);
Runner BuildSites(CLI::App& command);
Runner BuildTimings(CLI::App& command);
Runner BuildMeasure(CLI::App& command);
Runner BuildServe(CLI::App& command);

namespace {

// The array takes its size from its entries, so a new line needs no count changed. Names and help
// are string literals and the builders plain function pointers, so the table is ready at compile
// time and no builder runs until it is called through build.
constexpr Subcommand Registered[] = {
    {"almanac", "The six answers quorvel asks for first (the Sun, sidereal time, distances)",
     BuildAlmanac},
    {"predict", "Venus on the solar disc seen from two sites, and the Sun's altitude there",
     BuildPredict},
    {"contacts", "Contacts I to IV and greatest transit of the transit touching DATE",
     BuildContacts},
    {"reduce", "The astronomical unit from an observing log: classic and rigorous, with sigma",
     BuildReduce},
    {"plot", "The transit drawn as SVG: Venus's paths across the Sun from two sites", BuildPlot},
    {"map", "The transit's world map: where it is seen, the contacts' times or leverage", BuildMap},
    {"plan", "An observer's plan: contacts in UT and local time, the Sun, the limb, sunrise",
     BuildPlan},
    {"sites", "The places known by name, with their sources", BuildSites},
    {"timings", "The solar parallax from contact timings, by Delisle's or Halley's method",
     BuildTimings},
    {"measure", "Venus on the Sun measured on photographs (FITS, JPEG, PNG, TIFF), oriented",
     BuildMeasure},
    {"serve", "A class's campaign on the web: plan by town, collect timings, the result live",
     BuildServe},
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  // The span copies nothing; it stays valid because the table lives as long as the program.
  return Registered;
}

}  // namespace quorvel::sky::cli
