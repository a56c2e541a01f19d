// A contact timing's quadratic model in the solar parallax, from the
// predictor's times.
#include "sky/timings/timings_model.hpp"

#include <algorithm>

namespace quorvel::sky {

// Predicts each contact at 0.9, 1 and 1.1 times the given parallax and puts a parabola through the
// three times, one model per timing in the timings' order.
ContactModels ModelContacts(const std::vector<TimedContact>& timings,
                            const ContactPredictor& predict, double parallax) {
  ContactModels result;
  std::size_t sites = 0;
  for (const TimedContact& t : timings) sites = std::max(sites, t.site + 1);
  std::vector<std::optional<ContactModel>> known(sites * ContactKinds);
  const double factor = parallax / SolarParallaxArcsec;
  result.models.reserve(timings.size());
  for (std::size_t i = 0; i < timings.size(); ++i) {
    // A reference into the table, so filling it serves later timings of the same site and contact:
    // site 2 with contact III is entry 2 * 4 + 2 = 10.
    std::optional<ContactModel>& model =
        known[timings[i].site * ContactKinds + static_cast<std::size_t>(timings[i].contact)];
    if (!model) {
      const std::optional<double> low =
          predict(timings[i].site, timings[i].contact, factor * (1 - ModelStep));
      const std::optional<double> middle = predict(timings[i].site, timings[i].contact, factor);
      const std::optional<double> high =
          predict(timings[i].site, timings[i].contact, factor * (1 + ModelStep));
      if (!low || !middle || !high) {
        // On this return the models stop short of the timings, so a caller must look at missing
        // first.
        result.missing = i;
        return result;
      }
      const double step = ModelStep * parallax;
      // At parallax 10 the step is 1: times 980, 1000 and 1024 give slope 44 / 2 = 22 and
      // curvature 4, and 1000 + 22 + 4 / 2 is 1024 again.
      model = ContactModel{parallax, *middle, (*high - *low) / (2 * step),
                           (*high - 2 * *middle + *low) / (step * step)};
    }
    result.models.push_back(*model);
  }
  return result;
}

}  // namespace quorvel::sky
