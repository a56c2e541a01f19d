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
