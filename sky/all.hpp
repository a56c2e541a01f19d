// quorvel-sky's ephemeris library: the Sun and Venus at any instant from 1600
// to 2200, computed with ERFA (the free derivative of the IAU's SOFA routines).
// One header per concern; this one includes them all, for callers that use
// many of them.
//
// sky/core/:
//   constants.hpp    the range of dates, the IAU's figures
//   conventions.hpp  the radii of the Sun and Venus, Delta T given
//   time.hpp         InstantAt (UT date and seconds to UT, UT1 and TT)
//   delta_t.hpp      DeltaTAt (TT - UT1: observed, extrapolated, eased between)
//   vsop87.hpp       VsopPosition, VsopStateAt (Venus and the Earth about the Sun)
//   ephemeris.hpp    EphemerisAt, ObserverAt, Observe (the apparent Sun and Venus)
//   search.hpp       Minimum, Crossing and the other searches along one variable
// sky/events/:
//   almanac.hpp      AlmanacAt (the six once-per-run answers of quorvel's dialogue)
//   answers.hpp      TypedAnswers (the dialogue's ten answers as typed)
//   sun_view.hpp     SunViewAt (the Sun's altitude, azimuth and position angles)
//   disc.hpp         DiscAt (Venus on the solar disc from a site), Phase
//   caveats.hpp      LowSunAltitude, SunHeightOf, WhyNotMeasurable (the flags)
//   contacts.hpp     ContactsOn (contacts I to IV and greatest transit), NearTransit
//   transits.hpp     TransitsInRange, NearestTransitsText (the ten of 1600-2200)
// sky/text/:
//   text.hpp         ParseDate, ParseTime, ParseAngle, ParseSite (what users type)
// sky/reduction/:
//   log.hpp          ReadLogHeader, ReadObservation (an observing log)
//   log_reduction.hpp  ReduceLine (a log line by line: classic and rigorous)
//   reduction.hpp    GeometryOf, SolveParallax (the parallax from measured
//                    positions), Combine, CombinedResult (all observations at once)
//
// A rigorous reduction of an observing log builds on Observe: it gives, for
// each site, the directions and distances of the Sun and Venus and the site's
// own geocentric position, which is all the geometry of the parallax.
#pragma once

#include "sky/core/constants.hpp"
#include "sky/core/conventions.hpp"
#include "sky/core/delta_t.hpp"
#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"
#include "sky/core/vector.hpp"
#include "sky/events/almanac.hpp"
#include "sky/events/caveats.hpp"
#include "sky/events/contacts.hpp"
#include "sky/events/disc.hpp"
#include "sky/events/sun_view.hpp"
#include "sky/events/transits.hpp"
#include "sky/events/uncertainty.hpp"
#include "sky/reduction/log.hpp"
#include "sky/reduction/log_reduction.hpp"
#include "sky/reduction/reduction.hpp"
#include "sky/text/lines.hpp"
#include "sky/text/text.hpp"
#include "sky/text/utf8.hpp"
