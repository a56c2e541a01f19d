#include <algorithm>
#include <cstring>

#include "compute/classic_parallax.hpp"
#include "compute/conversions.hpp"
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
  WriteLine();
  WriteUnderlinedHeading(Label(s, SunHeadingSlot));
  RunAnswers& a = s.answers;
  ReadReal("                         Right ascension in deg: ", s.sunRaText, a.sunRa);
  ReadReal("                             Declination in deg: ", s.sunDecText, a.sunDec);
  ReadReal("        Angular radius of the Sin in arcminutes: ", s.sunRadiusText, a.sunRadius);
  WriteLine();

  // Plain text, read leniently: "5 h" is 5 hours.
  PromptLine("Sideral time in Greenwich at 0.00 UT (hh:mm:ss): ", s.siderealText);
  a.sidereal = HmsParts(s.siderealText);
  WriteLine();

  ReadReal("                      Distance of the Sun in AU: ", s.sunDistanceText, a.sunDistance);
  ReadReal("                                  rVenus/rEarth: ", s.radiusRatioText, a.radiusRatio);
  WriteLine();

  WriteSiteHeading(Label(s, SiteHeadingSlot), '1');
  ReadReal("                         geogr. latitude in deg: ", s.lat1Text, a.lat1);
  ReadReal("                        geogr. longitude in deg: ", s.lon1Text, a.lon1);
  WriteLine();

  WriteSiteHeading(Label(s, SiteHeadingSlot), '2');
  ReadReal("                         geogr. latitude in deg: ", s.lat2Text, a.lat2);
  ReadReal("                        geogr. longitude in deg: ", s.lon2Text, a.lon2);
}

void PrepareRun(TransitState& s) {
  // The conversions cannot raise a trapped exception (each angle is scaled
  // down), so they can wait until every answer is in.
  s.parallaxRun = PrepareParallaxRun(ParallaxInputsOf(s.answers));
}

}  // namespace quorvel
