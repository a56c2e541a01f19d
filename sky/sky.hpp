// quorvel-sky's ephemeris library: the Sun and Venus at any instant from 1600
// to 2200, computed with ERFA (the free derivative of the IAU's SOFA routines).
// One header per concern; this one includes them all, for callers that use
// many of them.
//
//   constants    sky/constants.hpp  the range of dates, the IAU's figures
//   conventions  sky/conventions.hpp  the radii of the Sun and Venus, Delta T given
//   time         sky/time.hpp       InstantAt (UT date and seconds -> UT, UT1 and TT)
//   Delta T      sky/delta_t.hpp    DeltaTAt (TT - UT1: observed, Espenak-Meeus, eased between)
//   VSOP87       sky/vsop87.hpp     VsopPosition, VsopStateAt (Venus and the Earth about the Sun)
//   ephemeris    sky/ephemeris.hpp  EphemerisAt, ObserverAt, Observe (apparent Sun and Venus)
//   almanac      sky/almanac.hpp    AlmanacAt (the six once-per-run answers of quorvel's dialogue)
//   answers      sky/answers.hpp    TypedAnswers (the dialogue's ten answers as typed)
//   disc         sky/disc.hpp       DiscAt (Venus on the solar disc from a site, the Sun's
//                                   altitude), Phase (before contact I ... after contact IV)
//   caveats      sky/caveats.hpp    LowSunAltitude, SunHeightOf, WhyNotMeasurable (the flags)
//   contacts     sky/contacts.hpp   ContactsOn (contacts I to IV and greatest transit),
//                                   NearTransit
//   transits     sky/transits.hpp   TransitsInRange, NearestTransitsText (the ten of 1600-2200)
//   search       sky/search.hpp     Minimum, Crossing, Converged (searches along one variable)
//   text         sky/text.hpp       ParseDate, ParseTime, ParseAngle, ParseSite (what users type)
//   log          sky/log.hpp        ReadLogHeader, ReadObservation (an observing log)
//   log reduction sky/log_reduction.hpp  ReduceLine (a log line by line: classic and rigorous)
//   reduction    sky/reduction.hpp  GeometryOf, SolveParallax (the parallax from measured
//                                   positions), Combine, CombinedResult (all observations at once)
//
// A rigorous reduction of an observing log builds on Observe: it gives, for
// each site, the directions and distances of the Sun and Venus and the site's
// own geocentric position, which is all the geometry of the parallax.
#pragma once

#include "sky/almanac.hpp"
#include "sky/caveats.hpp"
#include "sky/constants.hpp"
#include "sky/contacts.hpp"
#include "sky/conventions.hpp"
#include "sky/delta_t.hpp"
#include "sky/disc.hpp"
#include "sky/ephemeris.hpp"
#include "sky/lines.hpp"
#include "sky/log.hpp"
#include "sky/log_reduction.hpp"
#include "sky/reduction.hpp"
#include "sky/text.hpp"
#include "sky/time.hpp"
#include "sky/transits.hpp"
#include "sky/vector.hpp"
