// quorvel-sky's ephemeris library: the Sun and Venus at any instant from 1600
// to 2200, computed with ERFA (the free derivative of the IAU's SOFA routines).
// This is the one header callers include.
//
//   instant      InstantAt (UT date and seconds -> UT, UT1 and TT)
//   one instant  EphemerisAt, ObserverAt, Observe (apparent Sun and Venus)
//   almanac      AlmanacAt (the six once-per-run answers of quorvel's dialogue)
//   disc         DiscAt (Venus on the solar disc from a site, the Sun's altitude)
//   contacts     ContactsOn (contacts I to IV and greatest transit)
//   text         ParseDate, ParseTime, ParseAngle, ParseSite (what users type)
//   reduction    ReadLogHeader, ReadObservation (an observing log), NearTransit,
//                GeometryOf, SolveParallax (the parallax from measured
//                positions), Combine, CombinedResult (all observations at once)
//
// Units: angles inside records are radians unless a field says otherwise;
// distances are astronomical units (au); vectors are geocentric or barycentric
// as stated, with the axes of the GCRS (ICRS-aligned) unless the field says
// "of date" (true equator and equinox of date, IAU 2006/2000A).
//
// A rigorous reduction of an observing log builds on Observe: it gives, for
// each site, the directions and distances of the Sun and Venus and the site's
// own geocentric position, which is all the geometry of the parallax.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::sky {

using Vector = std::array<double, 3>;
using Matrix = std::array<Vector, 3>;

// ---------------------------------------------------------------- constants

inline constexpr int FirstYear = 1600;            // dates from 1600-01-01 ...
inline constexpr int LastYear = 2200;             // ... to 2200-12-31 are in range
inline constexpr double SunRadiusAt1Au = 959.63;  // arcseconds (IAU)
inline constexpr double VenusRadiusKm = 6051.8;   // km (IAU)
inline constexpr double AuKm = 149597870.700;     // km (IAU 2012)
inline constexpr double SecondsPerDay = 86400;
inline constexpr double ArcsecondsPerRadian = 206264.80624709636;

// --------------------------------------------------------------------- time

// A day of the Gregorian calendar.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 28, 29, 30 or 31
};

// A Julian date in two parts, whole + fraction, in ERFA's manner.
struct JulianDate {
  double whole = 0;     // days
  double fraction = 0;  // days
};

// Where TT - UT comes from.
enum class DeltaTSource {
  LeapSeconds,  // 1962 to the end of ERFA's leap-second table: UT is UTC,
                // TT = UTC + (TAI - UTC) + 32.184 s, UT1 taken as UTC
  Model,        // before 1962 and after the table: UT is UT1 and TT - UT1 is
                // the polynomial of Espenak and Meeus (NASA, Five Millennium
                // Canon of Solar Eclipses, 2006)
};

// One instant on the three time scales the astronomy needs. Made only by
// InstantAt, the one place that converts between them.
struct Instant {
  CalendarDate date;     // the UT date the instant falls on
  double utSeconds = 0;  // seconds after 0 h UT of date, 0 <= s < 86400
  JulianDate ut;         // UT as given (UTC quasi-JD in the leap-second era)
  JulianDate ut1;        // UT1: the Earth's rotation
  JulianDate tt;         // TT: the ephemerides (used as TDB, which differs by < 2 ms)
  double deltaT = 0;     // TT - UT1, seconds
  DeltaTSource source = DeltaTSource::LeapSeconds;
};

// Given a UT date and seconds after its 0 h (any value: 90000 s is 01:00 on
// the next day, negative values go back), returns the instant, or nothing when
// the date is not a day of the calendar or the instant lies outside FirstYear
// to LastYear.
//  1. A leap second itself (23:59:60) cannot be named: 86400 s and more fall
//     on the next day.
//  2. The switch from the table to the model after the table's end is a step
//     of a few seconds in TT; no transit of Venus falls near it.
std::optional<Instant> InstantAt(CalendarDate date, double utSeconds);

// The UT instant `days` after `instant` (days may be fractional or negative),
// or nothing outside the range.
std::optional<Instant> Later(const Instant& instant, double days);

// ---------------------------------------------------------------- ephemeris

// The nutation (IAU 2000A, adjusted to the IAU 2006 precession) at 0 h UT of a
// date. It is the costly part of the precession-nutation, and it moves by at
// most 0.1" a day, so it is computed once per date and serves every instant
// within a day of it.
struct DayNutation {
  CalendarDate date;
  double dpsi = 0;  // nutation in longitude, radians
  double deps = 0;  // nutation in obliquity, radians
};

// Given a date in range, returns its nutation (nothing for a date out of range).
std::optional<DayNutation> NutationOn(CalendarDate date);

// Everything at one instant that does not depend on where the observer is.
struct Ephemeris {
  Instant instant;
  DayNutation nutation;        // held from 0 h UT of a date near the instant
  Matrix npb{};                // GCRS to true equator and equinox of date: IAU 2006 precession
                               // at the instant, with the day's nutation
  double gast = 0;             // Greenwich apparent sidereal time, radians, 0 to 2 pi
  Vector earthBary{};          // Earth, barycentric position, au (eraEpv00)
  Vector earthBaryVelocity{};  // au/day
  Vector earthHelio{};         // Earth, heliocentric position, au
  Vector sunBary{};            // Sun, barycentric position, au
  Vector sunBaryVelocity{};    // au/day
};

// The ephemeris at an instant, with the nutation of a date within a day of it.
Ephemeris EphemerisAt(const Instant& instant, const DayNutation& nutation);
// The same with the nutation of the instant's own date.
Ephemeris EphemerisAt(const Instant& instant);

// A place on the Earth.
struct Site {
  double latitude = 0;   // geodetic (WGS84), radians, north positive
  double longitude = 0;  // radians, east positive
  double height = 0;     // above the ellipsoid, metres
};

// An observer at an instant: geocentric, GCRS axes.
struct Observer {
  Vector position{};  // au (zero for the Earth's centre)
  Vector velocity{};  // au/day, the Earth's rotation
  Vector zenith{};    // unit vector of the ellipsoid's normal, true equator of date
                      // (zero for the Earth's centre)
};

Observer Geocentre();
// The site at the ephemeris's instant (polar motion neglected: < 0.5").
Observer ObserverAt(const Ephemeris& ephemeris, const Site& site);

// One body as an observer sees it.
struct Place {
  Vector direction{};   // apparent (light time, aberration) unit vector, of date
  double distance = 0;  // au, light-time corrected
  double ra = 0;        // apparent right ascension of date, radians, 0 to 2 pi
  double dec = 0;       // apparent declination of date, radians
  double radius = 0;    // apparent angular radius, radians
  Vector motion{};      // rate of change of direction, of date, per day (light time and
                        // aberration held fixed)
};

struct SunAndVenus {
  Place sun;
  Place venus;
};

// The apparent Sun and Venus seen by the observer: the light time to each
// body, the annual and diurnal aberration (eraAb), then the GCRS to the true
// equator and equinox of date. Gravitational deflection by the Sun is left out:
// for Venus in front of the Sun it is below 0.01".
SunAndVenus Observe(const Ephemeris& ephemeris, const Observer& observer);

// ------------------------------------------------------------------ almanac

// The six answers quorvel's dialogue asks for first, for one instant.
struct Almanac {
  double sunRa = 0;          // geocentric apparent right ascension of date, degrees, 0 to 360
  double sunDec = 0;         // geocentric apparent declination of date, degrees
  double sunRadius = 0;      // apparent radius, arcminutes (959.63" at 1 au)
  double siderealHours = 0;  // Greenwich apparent sidereal time at 0 h UT of the instant's
                             // UT date, hours, 0 to 24
  double sunDistance = 0;    // geocentric distance of the Sun, au
  double radiusRatio = 0;    // Venus's distance from the Sun over the Earth's
};

// The almanac at the ephemeris's instant; the sidereal time at 0 h UT uses
// the ephemeris's nutation when it is that of the instant's date.
Almanac AlmanacFrom(const Ephemeris& ephemeris);
Almanac AlmanacAt(const Instant& instant);

// -------------------------------------------------------------------- disc

enum class Phase {
  OffDisc,   // no part of Venus on the disc
  Entering,  // Venus crosses the limb, its centre approaching the Sun's
  OnDisc,    // Venus wholly on the disc
  Leaving,   // Venus crosses the limb, its centre receding
};

// Venus on the solar disc as seen from one site.
struct Disc {
  double x = 0;  // gnomonic about the apparent Sun centre, toward increasing right ascension
  double y = 0;  // ... toward the north celestial pole of date; both in the site's solar radii
  double sunAltitude = 0;  // the Sun centre's altitude, degrees, no refraction (90 for the
                           // Earth's centre, which has no horizon)
  Phase phase = Phase::OffDisc;
};

// Venus on the disc seen by the observer at the ephemeris's instant.
Disc DiscSeen(const Ephemeris& ephemeris, const Observer& observer);

// Venus on the disc from two sites at one instant.
struct DiscPair {
  Disc site1;
  Disc site2;
};
DiscPair DiscsFrom(const Ephemeris& ephemeris, const Site& site1, const Site& site2);
DiscPair DiscAt(const Instant& instant, const Site& site1, const Site& site2);

// ----------------------------------------------------------------- contacts

// The contacts of a transit of Venus. Times are UT instants.
struct Contacts {
  std::optional<Instant> contact1;  // external ingress (always given)
  std::optional<Instant> contact2;  // internal ingress (none for a grazing transit)
  Instant greatest;                 // least separation of the centres
  std::optional<Instant> contact3;  // internal egress (none for a grazing transit)
  std::optional<Instant> contact4;  // external egress (always given)
  double separation = 0;            // least separation of the centres, arcseconds
  // For a site: the Sun's altitude there at I, II, greatest, III and IV,
  // degrees, no refraction (none for a contact that does not occur, or for
  // the Earth's centre).
  std::array<std::optional<double>, 5> sunAltitude{};
};

// The transit of Venus that touches the UT date (contact I to IV overlaps it),
// seen from the Earth's centre or, given a site, from there; nothing when no
// transit touches that date. Times are found to a tenth of a second by
// regula falsi on the separation of the apparent centres, with the Sun's radius
// 959.63" at 1 au and Venus's 6051.8 km.
std::optional<Contacts> ContactsOn(CalendarDate date, const std::optional<Site>& site);

// --------------------------------------------------------------------- text

// What users type. Each returns nothing for text it does not accept.
// YYYY-MM-DD, a day of the Gregorian calendar.
std::optional<CalendarDate> ParseDate(std::string_view text);
// hh:mm or hh:mm:ss (seconds may have decimals), UT; hours 0 to 47 (24:00 and
// later is the next day, so that a run can follow a transit past midnight);
// returns seconds after 0 h.
std::optional<double> ParseTime(std::string_view text);
// Decimal degrees (-33.862) or D:M:S or D:M (-33:51:43), sign for the whole
// angle; returns degrees.
std::optional<double> ParseAngle(std::string_view text);

// A site typed as LAT,LON[,HEIGHT]: degrees (as ParseAngle) and metres.
struct SiteText {
  std::optional<Site> site;
  std::string problem;  // why the text is no site, when it is none
};
SiteText ParseSite(std::string_view text);

// ---------------------------------------------------------------- reduction
//
// An observing log holds, line by line, the positions of Venus on the disc
// measured at two sites at the same instant. The reduction finds, for each
// line, the solar parallax that the exact geometry needs for the measured
// separation of the two positions, and combines all lines into one estimate
// with its standard error.

inline constexpr double EarthRadiusKm = 6378.1366;  // equatorial radius (IAU)

// ---- the log: a CSV or TSV text with a header row; a line whose first
// non-blank character is # is a comment, a blank line is skipped.

enum class LogColumn { Date, Time, X1, Y1, X2, Y2, Sigma };
inline constexpr std::size_t LogColumnCount = 7;
inline constexpr std::size_t NoField = static_cast<std::size_t>(-1);

// The column's name in the header: date, time, x1, y1, x2, y2, sigma.
std::string_view LogColumnName(LogColumn column);

// Where the columns stand in the log.
struct LogLayout {
  char separator = ',';                             // ',', a tab or ';'
  std::size_t fields = 0;                           // fields of the header, and of every row
  std::array<std::size_t, LogColumnCount> field{};  // the field of each column; NoField for a
                                                    // missing sigma (the others are required)
};

// What was read, or the column that is wrong and what is wrong with it.
struct LogProblem {
  std::string column;  // the column's name; empty for the line as a whole
  std::string what;
};

struct LogHeaderText {
  std::optional<LogLayout> layout;
  LogProblem problem;  // when there is no layout
};

// Whether the line is skipped: blank (spaces, tabs, a CR) or a comment.
bool IsLogComment(std::string_view line);

// The header row. A tab anywhere makes it TSV, otherwise a comma CSV, and
// without a comma a semicolon separates (as spreadsheets in many languages
// write CSV, with decimal commas, which its rows may then have). Names may be
// in either case, surrounded by blanks or quoted ("date"), as may every
// field; other columns than the seven are allowed and ignored (predict --csv
// writes the Sun's altitude and the phases too). A missing column's message
// shows the names the header has.
LogHeaderText ReadLogHeader(std::string_view line);

// One row of the log.
struct Observation {
  std::string date;    // as typed: YYYY-MM-DD
  std::string time;    // as typed: hh:mm or hh:mm:ss, UT
  CalendarDate day;    // the date
  double seconds = 0;  // the time, seconds after 0 h UT of the date
  double x1 = 0;       // Venus from site 1, solar radii, x toward increasing right
  double y1 = 0;       // ascension (east), y north
  double x2 = 0;       // ... from site 2
  double y2 = 0;
  std::optional<double> sigma;  // measuring uncertainty of each coordinate, solar radii
};

struct ObservationText {
  std::optional<Observation> observation;
  LogProblem problem;  // when there is no observation
};

// A row after the header: the number of fields must be the header's; date
// and time as ParseDate and ParseTime take them; x1 to y2 decimal numbers
// (std::from_chars: the correctly rounded double, as quorvel reads them) of
// magnitude at most MaxDiscCoordinate; sigma, when there, a number above 0
// (an empty sigma field is no sigma). A trailing CR is ignored.
inline constexpr double MaxDiscCoordinate = 1.5;
ObservationText ReadObservation(std::string_view line, const LogLayout& layout);

// The transits found so far, by date: a log asks about many instants of few
// dates, and each search of the contacts takes milliseconds.
struct TransitCache {
  std::vector<std::pair<CalendarDate, std::optional<Contacts>>> days;
};

// Whether the instant lies within a day of a transit of Venus seen from the
// Earth's centre: from a day before contact I to a day after contact IV.
bool NearTransit(const Instant& instant, TransitCache& cache);

// ---- one observation

// The two sites at one instant, and the separation the exact geometry
// predicts for them as a function of the scale of the Earth against the
// astronomical unit.
struct ReductionGeometry {
  Ephemeris ephemeris;
  Observer observer1;  // the sites at their true distance from the Earth's centre
  Observer observer2;
  // Predicted separation of the two disc positions (each in its own site's
  // solar radii) with the sites' geocentric positions and velocities scaled by
  // k: D(k) = k (a + b k + c k^2), fitted through the exact D at k = 1/2, 1, 2.
  // D(0) = 0 exactly (both sites at the centre see the same). The terms past
  // the first are of the order of the parallax itself (1e-4 of D): from
  // ModelLow to ModelHigh the fit meets the exact D to 1e-8 of it for long
  // baselines and 5e-7 for sites 200 km apart, whose exact D is itself only
  // good to about 1e-11 solar radii (2e-8 of it) by rounding.
  double a = 0;
  double b = 0;
  double c = 0;
};
inline constexpr double ModelLow = 0.25;  // the range of k where the fit serves
inline constexpr double ModelHigh = 4;

// The exact separation of the disc positions seen from the two observers with
// their geocentric positions and velocities times `scale`.
double SeparationAt(const Ephemeris& ephemeris, const Observer& observer1,
                    const Observer& observer2, double scale);

// The geometry of two sites at the ephemeris's instant.
ReductionGeometry GeometryOf(const Ephemeris& ephemeris, const Site& site1, const Site& site2);

// The parallax at scale 1: the sites' positions come from the WGS84 ellipsoid
// in metres and the ephemeris in au of AuKm, so scale 1 is the astronomical
// unit AuKm / EarthRadiusKm Earth radii.
inline constexpr double TrueAuEarthRadii = AuKm / EarthRadiusKm;

// The rigorous result of one observation.
struct Rigorous {
  bool solved = false;
  std::string problem;                  // why there is no result, when not solved
  double scale = 0;                     // k: the sites' distances over the true ones
  double parallax = 0;                  // arcseconds: Earth's equatorial radius / au
  std::optional<double> parallaxSigma;  // arcseconds, when sigma is known
  double au = 0;                        // Earth radii; infinite for a parallax of 0
  std::optional<double> auSigma;        // Earth radii; none for a parallax of 0
  double auKm = 0;                      // km: au x EarthRadiusKm
};

// Solves D(k) = separation (solar radii) for k > 0: Newton's method on the
// fitted D within the model's range, else the secant through D(0) = 0 on the
// exact separation. sigma, the uncertainty of each of the four coordinates,
// gives the separation's sqrt(2) sigma and through dD/dk the parallax's.
//  1. Noise across the line joining the two positions lengthens the measured
//     separation M on average by sigma^2 / M (3e-3 of it for sigma 2" on a
//     long baseline): invisible in one observation, but the bias of a mean of
//     thousands. With a sigma the solve takes sqrt(M^2 - 2 sigma^2), whose
//     mean is the true separation to the next order; a separation within
//     that of zero gives k = 0 (parallax 0 with its sigma, an infinite au),
//     kept so that a combination does not favour the longer separations.
//  2. No result (solved false, problem says why) when the geometry predicts
//     no separation (the sites coincide or their baseline points at the
//     Sun), or when k would leave [1e-3, 1e3] (the baseline is too short for
//     the measured separation).
Rigorous SolveParallax(const ReductionGeometry& geometry, double separation,
                       std::optional<double> sigma);

// ---- all observations

// Running sums over the solved observations, in constant memory.
struct Combination {
  std::size_t n = 0;
  bool weighted = true;  // every observation so far had a sigma
  double weight = 0;     // sum of w = 1 / sigma^2 over those with a sigma
  double mean = 0;       // their weighted mean parallax, arcseconds
  double scatter = 0;    // their sum of w (p - mean)^2: chi^2
  double plainMean = 0;  // the mean parallax of all, unweighted
};

// Adds a solved observation (an unsolved one changes nothing).
void Combine(Combination& combination, const Rigorous& observation);

struct Combined {
  std::size_t n = 0;                    // solved observations
  std::optional<double> parallax;       // weighted mean, arcseconds; none for n = 0
  std::optional<double> parallaxSigma;  // its standard error: 1 / sqrt(sum of weights)
  std::optional<double> au;             // Earth radii
  std::optional<double> auSigma;
  std::optional<double> auKm;
  std::optional<double> chi2PerDof;  // chi^2 / (n - 1), for n > 1
};
// The weighted mean when every observation had a sigma; otherwise the plain
// mean with no sigma and no chi^2.
Combined CombinedResult(const Combination& combination);

}  // namespace quorvel::sky
