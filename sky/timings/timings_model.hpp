// A contact timing's prediction as a function of the solar parallax: the
// predictor that says when a site sees a contact for a given scale of the
// sites' geocentric positions, and its quadratic model about one parallax,
// which the fit of the timings (sky/timings/timings_fit.hpp) works with. Sensitivities
// come from differences of the predictions, never from a formula of the
// geometry.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "sky/core/constants.hpp"
#include "sky/timings/timings_log.hpp"

namespace quorvel::sky {

// The astronomical unit, km, for a solar parallax in arcseconds (> 0): the
// distance at which the Earth's radius subtends it.
inline double AuKmFor(double parallax) {
  return AuKm * SolarParallaxArcsec / parallax;
}

// The time at which the site sees the contact when every site's geocentric
// position is scaled by `factor` (which makes the solar parallax factor x
// SolarParallaxArcsec): seconds on the caller's time axis (UT), or nothing when the
// contact does not happen there.
using ContactPredictor =
    std::function<std::optional<double>(std::size_t site, ContactKind contact, double factor)>;

// One timing, ready for the fit.
struct TimedContact {
  std::size_t site = 0;      // the predictor's site
  std::size_t observer = 0;  // timings with one observer share one clock
  ContactKind contact = ContactKind::I;
  double time = 0;   // observed, seconds on the predictor's axis (UT)
  double sigma = 1;  // its uncertainty, seconds, > 0
};

// A timing's prediction near a parallax p0 (arcseconds):
//   t(p) = time + slope (p - p0) + curvature (p - p0)^2 / 2,
// through the predictions at p0 (1 - ModelStep), p0 and p0 (1 + ModelStep).
struct ContactModel {
  double parallax = SolarParallaxArcsec;  // p0, arcseconds
  double time = 0;                        // predicted at p0, seconds on the axis
  double slope = 0;                       // seconds per arcsecond: the sensitivity
  double curvature = 0;                   // seconds per arcsecond squared
};
inline constexpr double ModelStep = 0.1;

struct ContactModels {
  std::vector<ContactModel> models;    // one per timing
  std::optional<std::size_t> missing;  // a timing whose contact the predictor did not give
};

// The model of every timing at the parallax p0 (arcseconds, > 0); each site
// and contact is predicted once for each of the three factors.
ContactModels ModelContacts(const std::vector<TimedContact>& timings,
                            const ContactPredictor& predict, double parallax);

}  // namespace quorvel::sky
