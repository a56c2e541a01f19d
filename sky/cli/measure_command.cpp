// quorvel-sky measure: Venus's place on the Sun measured on photographs, in
// the axes reduce takes (x east, y north, solar radii).
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "io/write_file.hpp"
#include "sky/cli/measure_check.hpp"
#include "sky/cli/measure_images.hpp"
#include "sky/cli/render.hpp"
#include "sky/cli/subcommand.hpp"
#include "sky/events/disc.hpp"
#include "sky/photo/orientation.hpp"
#include "sky/text/format.hpp"
#include "sky/text/instant_text.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky::cli {

namespace {

// Radians in one degree: --north-angle is multiplied by it on the way in, and angles are divided
// by it again for the output.
constexpr double Degree = std::numbers::pi / 180;

// Filled by the command line's parser and read by Run. The optionals tell an option left out from
// one given a plain value: --north-angle 0 is still a given orientation, not the image's own axes.
struct MeasureOptions {
  std::vector<std::string> images;
  std::optional<std::string> site;
  std::optional<std::string> time;
  std::optional<std::string> cameraOffset;
  std::optional<double> northAngle;
  bool mirrored = false;
  std::optional<std::string> orient;
  bool csv = false;
  bool json = false;
  std::optional<std::string> check;
};

// A name in a CSV field: without the separator or quotes.
std::string FieldText(std::string text) {
  // Each such character becomes one underscore, so the name a,b.fits is written a_b.fits and the
  // row keeps its ten fields without any quoting.
  for (char& c : text) {
    if (c == ',' || c == '"' || c == '\n' || c == '\r' || c == '\t') c = '_';
  }
  return text;
}

// Works in four steps: the options are checked, each image is timed and measured, one orientation
// is settled for the whole series, and the results are put in its axes and written. Bad options
// throw Stop before any image is opened. A single image that fails is reported and left out, and
// the others go on.
int Run(const MeasureOptions& o, std::ostream& out, std::ostream& err) {
  if (o.time && o.images.size() != 1) {
    throw Stop{UsageError, "--time: gives the time of one image; " +
                               std::to_string(o.images.size()) + " were given"};
  }
  std::optional<GivenSite> site;
  if (o.site) site = GivenSiteArgument("--site", *o.site);
  // The path is built from each image's predicted disc, which is computed only when there is a
  // site; the fit below dereferences it relying on this check.
  if (o.orient && !site) throw Stop{UsageError, "--orient path: needs --site, whose path it is"};
  std::optional<double> offset;
  if (o.cameraOffset) {
    // Parsed once, ahead of the loop, so a bad offset stops the command even when no image turns
    // out to need it. "+02:00" gives 7200 seconds.
    offset = ParseCameraOffset(*o.cameraOffset);
    if (!offset) {
      throw Stop{UsageError, "--camera-offset \"" + *o.cameraOffset +
                                 "\": the camera clock minus UT as +hh:mm[:ss] or seconds"};
    }
  }
  std::optional<TakenAt> given;
  if (o.time) {
    const std::optional<TypedInstant> typed = ParseInstant(*o.time);
    if (!typed) {
      throw Stop{UsageError, "--time \"" + *o.time + "\": not YYYY-MM-DDThh:mm[:ss] (UT)"};
    }
    given = TakenAt{typed->date, typed->seconds};
  }

  std::vector<MeasuredImage> measured;
  int failed = 0;
  for (const std::string& image : o.images) {
    // Reports why an image is dropped and counts it; the caller still has to `continue`. The count
    // decides the exit status at the end.
    const auto fail = [&](const std::string& why) {
      err << "quorvel-sky: " << why << "\n";
      ++failed;
    };
    MeasuredImage m;
    m.image = image;
    // A typed time replaces the header's, which is then not read at all. It is UT already, so the
    // camera offset is not applied to it.
    if (given) {
      m.taken = *given;
      m.timeSource = "--time";
    } else {
      const ImageTime header = ReadImageTime(image);
      if (!header.ok) {
        fail(header.problem);
        continue;
      }
      const std::optional<TakenAt> taken = ParseTaken(header.taken);
      if (header.source.empty() || !taken) {
        fail(image + ": holds no time (DATE-OBS or DateTimeOriginal): give it with --time");
        continue;
      }
      m.taken = *taken;
      m.timeSource = header.source;
      // Only the EXIF time is a camera clock's and needs the offset; a DATE-OBS time is used as UT
      // as it stands.
      if (header.source == "DateTimeOriginal") {
        if (!offset) {
          fail(image +
               ": the camera's time needs --camera-offset (its clock minus UT, e.g. "
               "+02:00, or 0 for a clock on UT)");
          continue;
        }
        // The offset is clock minus UT, so it is subtracted: 14:00 on a clock at +02:00 is 50400 -
        // 7200 = 43200 s, 12:00 UT. The result can leave the day (01:00 gives -3600 s); the date
        // is not touched here, and both go to InstantAt as they are.
        m.taken.seconds -= *offset;
      }
    }
    const std::optional<Instant> instant = InstantAt(m.taken.date, m.taken.seconds);
    if (!instant) {
      fail(image + ": its time lies outside the years quorvel-sky computes");
      continue;
    }
    m.instant = *instant;
    const Ephemeris ephemeris = EphemerisAt(*instant);
    // Without --site the sizes are those seen from the Earth's centre, and no place on the disc is
    // predicted.
    const Observer observer = site ? ObserverAt(ephemeris, site->site) : Geocentre();
    const SunAndVenus seen = Observe(ephemeris, observer);
    // Venus's apparent radius in solar radii at this instant. The measurer receives it rounded to
    // six decimals, while the unrounded value is kept with the image.
    const double ratio = seen.venus.radius / seen.sun.radius;
    if (site) m.predicted = DiscSeen(ephemeris, observer);
    std::vector<std::string> arguments = {"measure", image, Fixed(ratio, 6)};
    const MeasurerRun run = RunMeasurer(arguments);
    // This also catches a measurer that could not be started, because MeasurerRun's status is 1
    // until a run sets it.
    if (run.status != 0) {
      fail(run.problem.empty() ? image + ": cannot be measured" : run.problem);
      continue;
    }
    const auto values = MeasuredValues(run.out);
    if (!values) {
      fail(image + ": quorvel-sky-measure answered what quorvel-sky cannot read");
      continue;
    }
    m.values = *values;
    m.ratio = ratio;
    // Only images that passed every step get here, so what follows can count on each having its
    // instant and values.
    measured.push_back(std::move(m));
  }

  // The orientation: given, fitted to the path, or none (the image's axes).
  OrientationUsed orientation;
  // A given angle comes first; the parser refuses it together with --orient, so the order of these
  // branches hides no conflict. With --orient but nothing measured, the last branch is taken and
  // the command ends with NoAnswer.
  if (o.northAngle) {
    orientation.orientation = {*o.northAngle * Degree, o.mirrored};
    orientation.source = "given";
  } else if (o.orient && !measured.empty()) {
    // The two lists run in parallel: entry i of each belongs to the same image, its measured place
    // in the image's axes and its predicted place from the site.
    std::vector<photo::SkyPoint> image;
    std::vector<photo::SkyPoint> path;
    double sigma = 0;
    for (const MeasuredImage& m : measured) {
      image.push_back({m.values.at("u"), m.values.at("v")});
      path.push_back({m.predicted->x, m.predicted->y});
      // The mean of the images' sigmas, summed in shares: 0.002, 0.003 and 0.004 give 0.003.
      sigma += m.values.at("sigma") / static_cast<double>(measured.size());
    }
    const photo::OrientationFit fit = photo::FitOrientation(image, path, sigma);
    // A failed fit or fewer than three measured images ends the command here, before any result or
    // check picture is written.
    if (!fit.ok || measured.size() < 3) {
      err << "quorvel-sky: --orient path: needs Venus measured on at least 3 images spread "
             "along its path\n";
      return NoAnswer;
    }
    orientation.orientation = fit.orientation;
    orientation.source = "path";
    // An angle in radians, which widens each place's sigma below. With 0.002 here, a place 0.9
    // from the centre gains 0.9 * 0.002 / 1.41421 = 0.00127, and with its own 0.001 ends at
    // 0.00162. A given angle leaves this 0, so the measured sigma stands alone.
    orientation.sigma = fit.sigma;
    orientation.rms = fit.rms;
    orientation.otherRms = fit.mirroredRms;
  } else {
    orientation.source = "none";
  }
  for (MeasuredImage& m : measured) {
    const double u = m.values.at("u");
    const double v = m.values.at("v");
    // Without an orientation x and y are simply the image's right and up, which is why every form
    // of output names the orientation's source.
    if (orientation.source == "none") {
      m.x = u;
      m.y = v;
    } else {
      const photo::SkyPoint p = photo::ToSky(u, v, orientation.orientation);
      m.x = p.x;
      m.y = p.y;
    }
    // The orientation's own sigma moves Venus across its radius vector.
    m.sigma = std::hypot(m.values.at("sigma"),
                         orientation.sigma * std::hypot(u, v) / std::numbers::sqrt2);
  }

  std::string text;
  const std::string orientationText =
      orientation.source == "none" ? "image-axes"
                                   : Fixed(orientation.orientation.northAngle / Degree, 3) +
                                         (orientation.orientation.mirrored ? " mirrored" : "");
  if (o.json) {
    text = MeasureJson(measured, orientation, site ? site->text : "") + "\n";
  } else if (o.csv) {
    text = "date,time,x,y,sigma,north_angle,mirrored,orientation,sun_radius_px,image\n";
    for (const MeasuredImage& m : measured) {
      // The fields follow the header's order. Without an orientation north_angle is left empty,
      // but its comma stays, so the later columns keep their places.
      text +=
          DateText(m.instant.date) + "," + ClockHundredthsText(m.instant.utSeconds) + "," +
          Fixed(m.x, 6) + "," + Fixed(m.y, 6) + "," + Fixed(std::fmax(m.sigma, 1e-9), 6) + "," +
          (orientation.source == "none" ? std::string()
                                        : Fixed(orientation.orientation.northAngle / Degree, 4)) +
          "," + (orientation.orientation.mirrored ? "yes" : "no") + "," + orientation.source + "," +
          Fixed(m.values.at("sun_radius"), 2) + "," + FieldText(m.image) + "\n";
    }
  } else {
    for (const MeasuredImage& m : measured) {
      text += DateText(m.instant.date) + " " + ClockHundredthsText(m.instant.utSeconds) + "  x " +
              Fixed(m.x, 5) + "  y " + Fixed(m.y, 5) + "  sigma " + Fixed(m.sigma, 5) + "  north " +
              orientationText + " (" +
              (orientation.source == "none" ? "none: x right, y up in the image, not the sky's"
                                            : orientation.source) +
              ")  sun " + Fixed(m.values.at("sun_radius"), 1) + " px  " + m.image + "\n";
    }
    if (orientation.source == "path") {
      text += "orientation from the path: north " + orientationText + " +/- " +
              Fixed(orientation.sigma / Degree, 4) + " deg, scatter " + Fixed(orientation.rms, 5) +
              " (the other way round: " + Fixed(orientation.otherRms, 5) + ")\n";
    }
  }
  // Drawn before the text is printed. A picture that cannot be written changes the exit status,
  // but the measurements still come out.
  if (o.check && !measured.empty()) {
    const std::string problem = WriteCheckPicture(*o.check, measured, orientation);
    if (!problem.empty()) {
      err << "quorvel-sky: " << problem << "\n";
      ++failed;
    }
  }
  // Cleared right before the write, so that a value left by an earlier call cannot be taken for
  // this one's.
  errno = 0;
  out << text;
  // One failure is enough for NoAnswer even though the rest was written: of three images with one
  // unreadable, two results are printed and the status still says so.
  return Flushed(failed > 0 || measured.empty() ? NoAnswer : 0, out, err);
}

}  // namespace

// The parser keeps references to the option fields and fills them after this function has
// returned. The fields therefore live in a shared object, which the returned runner holds on to
// until it is called.
Runner BuildMeasure(CLI::App& command) {
  auto o = std::make_shared<MeasureOptions>();
  command.add_option("--site", o->site,
                     "where the images were taken (a place or coordinates): Venus's size and, "
                     "for --orient path, its path from there");
  command.add_option("--time", o->time,
                     "YYYY-MM-DDThh:mm:ss UT: the time of the one image, for a file without");
  command.add_option("--camera-offset", o->cameraOffset,
                     "the camera clock minus UT, +hh:mm[:ss] or seconds, for EXIF times");
  // Kept as a pointer because --mirrored requires this option and --orient rules it out.
  CLI::Option* north =
      command.add_option("--north-angle", o->northAngle,
                         "degrees: celestial north in the image, from its up towards its left");
  command
      .add_flag("--mirrored", o->mirrored,
                "with --north-angle: the image is mirrored (east to the right of north)")
      ->needs(north);
  command
      .add_option("--orient", o->orient,
                  "path: the rotation (and mirror) that puts the series on --site's path")
      ->check(CLI::IsMember({"path"}))
      ->excludes(north);
  CLI::Option* csv = command.add_flag("--csv", o->csv, "CSV, a one-site track reduce reads");
  command.add_flag("--json", o->json, "one JSON object with every fitted quantity")->excludes(csv);
  command.add_option("--check", o->check,
                     "FILE.png (or .svg): the first image with the limb, Venus, north, east and "
                     "the track drawn");
  // A name without dashes makes this positional, and the vector collects as many images as are
  // given. Being required, it is never empty in Run.
  command.add_option("IMAGE", o->images, "FITS, JPEG, PNG or TIFF photographs of the Sun")
      ->required();
  return [o](std::ostream& out, std::ostream& err) { return Run(*o, out, err); };
}

}  // namespace quorvel::sky::cli
