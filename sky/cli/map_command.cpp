// quorvel-sky map: the transit's world map, as SVG, PNG or PDF.
#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "sky/cli/picture_out.hpp"
#include "sky/cli/projection.hpp"
#include "sky/cli/subcommand.hpp"
#include "sky/events/site_contacts.hpp"
#include "sky/figures/map_figure.hpp"
#include "sky/maps/projection_text.hpp"
#include "sky/maps/transit_map.hpp"

namespace quorvel::sky::cli {

namespace {

// The values the map's options are parsed into; the initial ones hold when an option isn't given.
// The text fields are checked partly by the parser's validators and partly in Answer, which reads
// the date and the projection.
struct MapOptions {
  SiteOptions sites;
  std::string date;
  std::string projection = "robin";
  std::string leverage;        // delisle or halley; empty: isochrones
  std::string contact = "II";  // Delisle's contact
  int interval = 10;           // minutes between isochrones
  std::string output;
  std::string format;
  ConventionOptions conventions;
};

// A contact's place here is its index in the track and in the map request: "III" is 2.
constexpr std::array<const char*, 4> Roman = {"I", "II", "III", "IV"};

std::string DayTitle(const TransitTrack& track) {
  static constexpr const char* Months[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
  const CalendarDate d = track.day;
  // The UT days of contacts I and IV (a transit never touches the first or
  // the last of a month: they fall from the 3rd to the 11th).
  std::string title =
      "Transit of Venus, " + std::to_string(d.year) + " " + Months[(d.month - 1) % 12] + " ";
  const std::optional<double> start = track.geocentric[0];
  const std::optional<double> end = track.geocentric[3];
  if (start && *start < 0) {
    title += std::to_string(d.day - 1) + "/" + std::to_string(d.day);
  } else if (end && *end >= SecondsPerDay) {
    title += std::to_string(d.day) + "/" + std::to_string(d.day + 1);
  } else {
    title += std::to_string(d.day);
  }
  return title;
}

// Runs the command once its options are parsed. The date, projection, sites and conventions are
// examined before the transit is tracked, so a mistyped argument is reported without that
// computation.
std::string Answer(const MapOptions& o) {
  const CalendarDate date = DateArgument("DATE", o.date);
  const auto projection = maps::ReadProjection(o.projection);
  if (const auto* problem = std::get_if<std::string>(&projection)) {
    throw Stop{UsageError, "--projection '" + o.projection + "': " + *problem};
  }
  // Refers into the variant above, which therefore has to stay alive and unchanged to the end of
  // the function.
  const maps::Projection& chosen = std::get<maps::Projection>(projection);
  const std::vector<GivenSite> sites = SitesArgument(o.sites, "map", 0, 50);
  const Conventions conventions = ConventionsOf(o.conventions);

  auto opened = OpenProjection(chosen.definition);
  if (const auto* problem = std::get_if<std::string>(&opened)) {
    // Tells a PROJ library that can't be used (no answer) from a bad projection (usage error) by
    // how the message begins. The wording in OpenProjection and this prefix have to change
    // together.
    const bool missing = problem->rfind("PROJ's library", 0) == 0;
    throw Stop{missing ? NoAnswer : UsageError, "--projection '" + o.projection + "': " + *problem};
  }
  const std::optional<TransitTrack> track = TrackTransit(date, conventions);
  if (!track) throw NoTransitOn(o.date, date);

  maps::MapRequest request;
  request.centralLongitude = chosen.centralLongitude;
  // The request counts in seconds: 10 minutes become 600.
  request.interval = o.interval * 60.0;
  figures::MapNotes notes;
  // With neither word the request keeps its default leverage, and --contact counts for delisle
  // alone.
  if (o.leverage == "delisle") {
    request.leverage = maps::Leverage::Delisle;
    for (std::size_t k = 0; k < Roman.size(); ++k) {
      if (o.contact == Roman[k]) request.contact = static_cast<int>(k);
    }
  } else if (o.leverage == "halley") {
    request.leverage = maps::Leverage::Halley;
  }
  notes.title = DayTitle(*track);
  notes.projection = chosen.definition;
  notes.centralLongitude = chosen.centralLongitude;
  notes.leverage = request.leverage;
  notes.contact = request.contact;
  // Sites are held in radians and the figure takes degrees, longitude first: 0.5 rad becomes about
  // 28.65.
  for (const GivenSite& s : sites) {
    notes.sites.push_back(
        {SiteLabel(s), {s.site.longitude * 180 / M_PI, s.site.latitude * 180 / M_PI}});
  }
  const maps::TransitMap map = maps::MapTransit(*track, request);
  // The get can't fail here, since the alternative with a message has already thrown.
  const svg::Scene scene = figures::MapFigure(map, std::get<figures::MapProjection>(opened), notes);
  return PictureOut(o.output, o.format, scene);
}

}  // namespace

// Declares the command's options and returns what runs it. CLI11 keeps references to the bound
// fields and fills them when it parses, after this function has returned, so the options live in a
// shared pointer that the runner holds as well.
Runner BuildMap(CLI::App& command) {
  auto o = std::make_shared<MapOptions>();
  AddSiteOptions(command, o->sites, "Marks and names the site on the map; as often as wanted");
  command.add_option("DATE", o->date, "a UT date the transit touches, YYYY-MM-DD")
      ->required()
      ->check(DateValidator());
  command.add_option("--projection", o->projection,
                     "PROJ's name of a projection (robin, the default; eqearth, moll, ...) or a "
                     "PROJ string of plain parameters (+proj=robin +lon_0=150)");
  CLI::Option* leverage =
      command
          .add_option("--leverage", o->leverage,
                      "delisle or halley: instead of the lines of equal time, the seconds a "
                      "contact (delisle) or the duration II-III (halley) moves per arcsecond of "
                      "solar parallax")
          ->check(CLI::IsMember({"delisle", "halley"}));
  // IsMember limits the text to the names in Roman, so the search in Answer finds a match; needs
  // refuses --contact without --leverage.
  command.add_option("--contact", o->contact, "I, II (the default), III or IV: delisle's contact")
      ->check(CLI::IsMember({"I", "II", "III", "IV"}))
      ->needs(leverage);
  command
      .add_option("--interval", o->interval,
                  "10 (the default) or 15: minutes between the lines of equal time")
      ->check(CLI::IsMember({10, 15}));
  AddPictureOptions(command, o->output, o->format);
  AddConventionOptions(command, o->conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
