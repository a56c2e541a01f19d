// quorvel-sky contacts: contacts I to IV of the transit touching a date.
#include <nlohmann/json.hpp>
#include <optional>

#include "sky/cli/format.hpp"
#include "sky/cli/json.hpp"
#include "sky/cli/subcommand.hpp"
#include "sky/cli/timings.hpp"
#include "sky/timings/timings_model.hpp"

namespace quorvel::sky::cli {

namespace {

struct ContactsOptions {
  std::string date;
  bool julian = false;  // DATE is in the Julian calendar
  SiteOptions sites;
  bool json = false;
  bool csv = false;                // with --site: the contacts as a timing log has them
  std::optional<double> parallax;  // arcseconds: the contacts were the solar parallax this
  ConventionOptions conventions;
};

std::string Answer(const ContactsOptions& o) {
  ContactsRequest request;
  const std::vector<GivenSite> sites = SitesArgument(o.sites, "contacts", 0, 1);
  if (!sites.empty()) request.site = sites.front().site;
  if (o.csv && !request.site) {
    throw Stop{UsageError, "--csv: needs --site (timings are made at a site)"};
  }
  // From a tenth of the true parallax to ten times it: the AU from 0.1 to 10 au.
  if (o.parallax &&
      !(*o.parallax >= 0.1 * SolarParallaxArcsec && *o.parallax <= 10 * SolarParallaxArcsec)) {
    throw Stop{UsageError, "--parallax: must lie between 0.88 and 87.9 arcseconds"};
  }
  const CalendarDate date = DateArgument("DATE", o.date, o.julian);
  request.conventions = ConventionsOf(o.conventions);
  if (o.parallax) request.parallaxScale = *o.parallax / SolarParallaxArcsec;
  InstantArgument("DATE", date, 0, request.conventions.deltaT);
  const std::optional<Contacts> contacts = PredictContacts(date, request);
  if (!contacts) throw NoTransitOn(o.date, date, o.julian);
  if (o.csv) return ContactsLogCsv(*contacts, sites.front().text, *request.site);
  if (o.json) return JsonText(ContactsJson(*contacts, request), 2) + "\n";
  return ContactsTable(*contacts, request);
}

}  // namespace

Runner BuildContacts(CLI::App& command) {
  auto o = std::make_shared<ContactsOptions>();
  command.add_option("DATE", o->date, "UT date, YYYY-MM-DD")->required()->check(DateValidator());
  AddSiteOptions(command, o->sites, "Once: for that site, not the Earth's centre");
  CLI::Option* json = command.add_flag("--json", o->json, "one JSON object");
  command
      .add_flag("--csv", o->csv,
                "with --site: one row per contact as a timing log has it, "
                "observer,lat,lon,height,contact,time,sigma, then sun_altitude_deg, sun and "
                "uncertainty_s (the predicted time's one sigma)")
      ->excludes(json);
  command.add_option("--parallax", o->parallax,
                     "ARCSEC: what the site would see were the solar parallax this (default the "
                     "true 8.794143)");
  AddJulianOption(command, o->julian);
  AddConventionOptions(command, o->conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
