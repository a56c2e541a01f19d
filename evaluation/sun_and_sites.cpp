#include <algorithm>
#include <cstring>

#include "astro/conversions.hpp"
#include "astro/vectors.hpp"
#include "console/number_entry.hpp"
#include "console/output.hpp"
#include "console/prompt.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

// "<label> <number>:", underlined. Composed on the stack: a run that ends at
// one of the site's prompts (EndRun) leaves no allocation behind.
void WriteSiteHeading(std::string_view site, char number) {
  char heading[80];
  const std::size_t size = std::min(site.size(), sizeof heading - 3);
  std::memcpy(heading, site.data(), size);
  heading[size] = ' ';
  heading[size + 1] = number;
  heading[size + 2] = ':';
  WriteUnderlinedHeading(std::string_view(heading, size + 3));
}

}  // namespace

void EnterSunAndSites(TransitState& s) {
  double v = 0.0;
  WriteLine();
  WriteUnderlinedHeading(Label(s, SunHeadingSlot));
  ReadReal("                         Right ascension in deg: ", s.sunRaText, v);
  s.sunRa = v * DegToRad;
  ReadReal("                             Declination in deg: ", s.sunDecText, v);
  s.sunDec = v * DegToRad;
  ReadReal("        Angular radius of the Sin in arcminutes: ", s.sunRadiusText, v);
  s.sunRadius = v / ArcminutesPerDegree * DegToRad;
  WriteLine();

  // Plain text, read leniently: "5 h" is 5 hours.
  PromptLine("Sideral time in Greenwich at 0.00 UT (hh:mm:ss): ", s.siderealText);
  s.siderealAt0 = HmsToRadians(s.siderealText);
  WriteLine();

  ReadReal("                      Distance of the Sun in AU: ", s.sunDistanceText, v);
  s.sunDistance = v;
  ReadReal("                                  rVenus/rEarth: ", s.radiusRatioText, v);
  s.radiusRatio = v;
  WriteLine();

  WriteSiteHeading(Label(s, SiteHeadingSlot), '1');
  ReadReal("                         geogr. latitude in deg: ", s.lat1Text, v);
  s.lat1 = v * DegToRad;
  ReadReal("                        geogr. longitude in deg: ", s.lon1Text, v);
  s.lon1 = v * DegToRad;
  WriteLine();

  WriteSiteHeading(Label(s, SiteHeadingSlot), '2');
  ReadReal("                         geogr. latitude in deg: ", s.lat2Text, v);
  s.lat2 = v * DegToRad;
  ReadReal("                        geogr. longitude in deg: ", s.lon2Text, v);
  s.lon2 = v * DegToRad;
}

void ComputeSunVector(TransitState& s) {
  s.sunPolar = PolarCoord{1.0, s.sunRa, s.sunDec};
  s.sunVector = PolarToCart(s.sunPolar);
}

void ComputeSiteTerms(TransitState& s) {
  s.parallaxRun = PrepareParallaxRun({s.sunVector, s.sunRadius, s.siderealAt0, s.sunDistance,
                                      s.radiusRatio, s.lat1, s.lon1, s.lat2, s.lon2});
}

}  // namespace quorvel
