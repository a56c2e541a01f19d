// An observer's plan of a transit of Venus from one site: where the Sun
// stands at each contact, where on the limb to look, when the Sun rises and
// sets, which contacts are worth most for the parallax, and, for two sites,
// when both see Venus on the disc.
//
// Angles here are degrees, as the Sun's view's (sky/events/sun_view.hpp):
// altitudes are of the Sun's centre without refraction, except sunrise and
// sunset, which follow the almanac convention.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sky/core/constants.hpp"
#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"
#include "sky/events/contacts.hpp"
#include "sky/events/sun_view.hpp"

namespace quorvel::sky {

// The contacts' sensitivity is stated against SolarParallaxArcsec (contacts.hpp).

// The Sun's centre at the top of the almanac's sunrise and sunset: the upper
// limb on the horizon with the standard refraction of 34', degrees.
inline constexpr double SunriseAltitude = -0.8333;

// The five moments of a plan, in this order.
enum class Moment { I, II, Greatest, III, IV };
inline constexpr std::size_t MomentCount = 5;

struct MomentView {
  Moment moment = Moment::I;
  Instant instant;
  SunView sun;
  bool visible = false;  // the Sun's centre above the plan's altitude threshold
  // Seconds this moment comes later at the site for each arcsecond more of
  // solar parallax: (t at the site - t at the Earth's centre) / 8.794143",
  // the first-order rule the transit methods rest on (the site's displacement
  // scales with the parallax). The larger, the more a timing there is worth.
  double secondsPerArcsec = 0;
  // The time's one-sigma uncertainty (contacts I to IV; none for the greatest
  // transit).
  std::optional<TimeUncertainty> uncertainty;
};

// The Sun's rising and setting within a stretch of time (a local day).
struct SunDay {
  std::optional<Instant> rise;  // the first rising in the stretch, if any
  std::optional<Instant> set;   // the first setting in the stretch, if any
  bool upAllDay = false;        // neither, and the Sun up throughout
  bool downAllDay = false;      // neither, and the Sun down throughout
};

// Rising and setting (the centre at SunriseAltitude) at the site from `from`
// for `hours`, found to about a second. The positions come from `fit` where
// it covers them (a plan's sites share one), else from a fit made for the
// call.
SunDay SunRiseAndSet(const Site& site, const Instant& from, double hours = 24,
                     const EphemerisFit* fit = nullptr);

struct SitePlan {
  Site site;
  Contacts contacts;                // seen from the site
  std::vector<MomentView> moments;  // those that occur (II and III lack in a grazing transit)
  double minAltitude = 0;           // the threshold of `visible`, degrees
};

// The plan of the transit touching the UT date from the site, or nothing when
// no transit touches that date. A moment is visible when the Sun's centre is
// above minAltitude (degrees, no refraction) then.
std::optional<SitePlan> PlanFor(CalendarDate date, const Site& site, double minAltitude,
                                const Conventions& conventions = {});

// A stretch of time, UT.
struct Stretch {
  Instant start;
  Instant end;
};

// The stretches during which both sites see Venus on the disc (between their
// own contacts I and IV) with the Sun's centre above both plans'
// thresholds, edges to about a second; empty when there is none.
std::vector<Stretch> BothSee(const SitePlan& a, const SitePlan& b);

// The same for many sites, at a cost that grows with their number, not
// with the number of their pairs: the ephemeris sampled once over the
// stretch of every site's transit (SampleSun), each site's Sun above its
// threshold found once from the samples (SunUp), and each pair's stretches
// the meeting of the two sites' (BothSee with them).
inline constexpr double SunSampleStep = 300;  // seconds between samples
struct SunSamples {
  Instant start;
  double length = 0;                        // seconds
  std::shared_ptr<const EphemerisFit> fit;  // the positions between the samples
  std::vector<Ephemeris> sample;  // at start, start + SunSampleStep, ... (empty: out of range)
};
// The samples over the stretch from the earliest contact I of the plans
// to their latest contact IV.
SunSamples SampleSun(const std::vector<const SitePlan*>& plans);
// Seconds after the samples' start, from and to.
using Spans = std::vector<std::pair<double, double>>;
// When the Sun's centre stands above the plan's threshold at its site,
// within the samples' stretch, edges to about a second.
Spans SunUp(const SitePlan& plan, const SunSamples& samples);
std::vector<Stretch> BothSee(const SitePlan& a, const Spans& aUp, const SitePlan& b,
                             const Spans& bUp, const SunSamples& samples);

// The instant's UT as seconds since 1970-01-01 00:00 (days of 86400 s), as
// local_time.hpp takes it.
double UtSecondsOf(const Instant& instant);

}  // namespace quorvel::sky
