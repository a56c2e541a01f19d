// quorvel-sky's output: aligned tables for people, JSON for programs, and
// input for quorvel's dialogue, all made from the library's records (their
// JSON: sky/writers/json.hpp), each with the conventions it rests on
// (sky/writers/conventions.hpp). Pure: each returns text or JSON and writes
// nothing.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <vector>

#include "sky/all.hpp"
#include "sky/writers/text.hpp"

namespace quorvel::sky::cli {

// Instants and time scales as text, shared with the server (sky/writers/).
using writers::IsoText;
using writers::SiderealText;
using writers::TimeScaleName;

// A time's one-sigma uncertainty as the tables show it: "±0.4 s", "±35 s"
// (whole seconds from 10 s), "±3.2 min" from 10 minutes; empty for none.
std::string UncertaintyText(const std::optional<TimeUncertainty>& u);
// The line that says what the ± of the times is made of, with the parts of
// the largest; empty when there is none.
std::string UncertaintyNote(std::span<const std::optional<TimeUncertainty>> all);

// Seconds after 0 h as quorvel's time prompt takes them, hh.mm with the
// fraction of a minute in further digits: 5430 s is 1.30 and 6330 s 1.45;
// 91800 s (the next day) is 25.30, 1.455 is 1 h 45 min 30 s.
std::string DialogueTime(double seconds);

// almanac: the table, the six answer lines for quorvel's first prompts, JSON.
std::string AlmanacTable(const Almanac& almanac, const Instant& instant,
                         const Conventions& conventions);
std::string AlmanacAnswers(const Almanac& almanac);
nlohmann::ordered_json AlmanacJson(const Almanac& almanac, const Instant& instant,
                                   const Conventions& conventions);

// almanac of many instants: one row each, with Venus's right ascension and
// declination when `venus` is set; a table, CSV (a header row, then one row
// per instant, and the conventions as # comment lines first) or a JSON list
// of AlmanacJson's objects. almanacs[i] belongs to instants[i].
std::string AlmanacRows(const std::vector<Almanac>& almanacs, const std::vector<Instant>& instants,
                        const Conventions& conventions, bool venus);
std::string AlmanacCsv(const std::vector<Almanac>& almanacs, const std::vector<Instant>& instants,
                       const Conventions& conventions, bool venus);
nlohmann::ordered_json AlmanacListJson(const std::vector<Almanac>& almanacs,
                                       const std::vector<Instant>& instants,
                                       const Conventions& conventions);

// predict: one row per time.
struct PredictRow {
  Instant instant;
  double seconds = 0;  // as typed, seconds after 0 h of the date given
  DiscPair discs;
};
std::string PredictTable(const std::vector<PredictRow>& rows, const Conventions& conventions);
// {"conventions": ..., "rows": [one object per time]}.
nlohmann::ordered_json PredictJson(const std::vector<PredictRow>& rows,
                                   const Conventions& conventions);
// A whole input for quorvel: the six almanac answers (at the first time), the
// two sites (a site 2 on the equator at latitude 0.000000001, as quorvel takes
// 0 for the Earth's centre), then one pass per row. Times count from 0 h UT of the first
// row's date, whose sidereal time the almanac gives, and run past 24 h.
std::string Dialogue(const Almanac& almanac, const Site& site1, const Site& site2,
                     const std::vector<PredictRow>& rows);

// contacts: each with its position angle and, for a site, the Sun's altitude
// and azimuth; the conventions, and the solar parallax when not the true one.
std::string ContactsTable(const Contacts& contacts, const ContactsRequest& request);
nlohmann::ordered_json ContactsJson(const Contacts& contacts, const ContactsRequest& request);

}  // namespace quorvel::sky::cli
