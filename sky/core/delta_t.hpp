// TT - UT1 (Delta T): the Earth's rotation against the uniform time of the
// ephemerides, from 1600 to 2200.
//
//   before 1961.5   the polynomials of F. Espenak and J. Meeus ("Five
//                   Millennium Canon of Solar Eclipses", NASA/TP-2006-214141)
//   1961.5 to 1962  the polynomials eased onto the first observed value
//   1962 to 2022    observed: IERS EOP C04 (UT1 - UTC) with the leap seconds,
//                   every ten days (sky/data/delta_t.inc)
//   the next 20 y   from the last observed value into Espenak and Meeus (who
//                   run about 4 s higher there), smoothly: no step, no kink
//   later           Espenak and Meeus
//
// Before 1800 Delta T is uncertain by tens of seconds; the observed series is
// good to a millisecond; the future is a guess, uncertain by some seconds a
// decade ahead and minutes a century ahead.
#pragma once

namespace quorvel::sky {

enum class DeltaTOrigin {
  Observed,  // interpolated in the IERS series
  Blend,     // the easing between the series and the polynomials
  Model,     // Espenak and Meeus
  Given,     // by the user (--delta-t), for every instant
};

struct DeltaT {
  double seconds = 0;  // TT - UT1
  DeltaTOrigin source = DeltaTOrigin::Model;
};

// Given an instant as a modified Julian date of UT1 (UTC serves: they differ by
// less than a second, in which Delta T moves by microseconds), returns TT - UT1.
DeltaT DeltaTAt(double mjd);

// Given a year with its fraction (2012.5 is the middle of 2012), returns the
// polynomial TT - UT1 of Espenak and Meeus, seconds.
double EspenakMeeusDeltaT(double year);

// How far Delta T at an instant (a modified Julian date of UT) may be off,
// one standard deviation, seconds:
//   the observed series  0.005 s: the series' own (IERS C04 UT1, better than
//                        0.1 ms) with the 4.1 ms of interpolating it
//   before it            the standard errors of L. V. Morrison and F. R.
//                        Stephenson, "Historical values of the Earth's clock
//                        error Delta T and the calculation of eclipses",
//                        J. Hist. Astron. 35 (2004) 327-336: 20 s in 1600,
//                        5 s in 1700, 2 s in 1750, 1 s from 1800 to 1900
//                        (their "< 1"), 0.1 s in 1950, between them linearly
//                        and down to the series' figure at its start
//   after it             what an unforeseen change of the length of day does:
//                        its decade fluctuations are of the order of a
//                        millisecond (Morrison and Stephenson, as above, and
//                        Stephenson, Morrison and Hohenkerk, Proc. R. Soc. A
//                        472 (2016) 20160404), and 1 ms of day length is
//                        0.365 s of Delta T a year; with the tidal parabola's
//                        own uncertainty, 0.8 s per century squared (Morrison
//                        and Stephenson 2004). About 35 s in 2117, 65 s in 2200.
// The Espenak-Meeus extrapolation of 2006 had drifted 4 s from the observed
// series by 2022, 0.24 s a year: within this.
double DeltaTUncertainty(double mjd);

// The observed series' first and last days, as modified Julian dates (0 h UTC).
struct ObservedDays {
  double first = 0;
  double last = 0;
};
ObservedDays ObservedDeltaTDays();

// The years over which the last observed value eases into Espenak and Meeus.
inline constexpr double DeltaTBlendYears = 20;
// The time before the series over which Espenak and Meeus are eased onto its
// first value, years (not across their own seam at 1961.0).
inline constexpr double DeltaTLeadInYears = 0.5;

}  // namespace quorvel::sky
