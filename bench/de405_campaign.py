#!/usr/bin/python3
"""A simulated campaign of contact timings of 2012, reduced by quorvel-sky
timings with each ephemeris: how far the fitted solar parallax lies from the
truth the timings were made from.

The truth: the contacts each observer would time, computed from JPL's DE405
itself with ERFA by tests/data/de405_reference.py (independent of the
program's code), for observers at seeded random sites around the Pacific
that saw the whole transit, on the WGS84 Earth (so the true solar parallax
is 8.794144"). Each campaign is reduced twice: with timings exact to 0.1 ms
(sigma 0.1 s: what is left is the model's bias alone) and with Gaussian
noise of SIGMA seconds (the random error the program reports).

Goal: with --ephemeris de405 the parallax within 0.001" of the truth; the
VSOP87 row shows the bias the DE405 span removes (the floor timings states
where it falls back on VSOP87).

Needs python3-casacore and python3-numpy (Debian); run from the repository's
top with the program built:

    /usr/bin/python3 bench/de405_campaign.py build/dev/sky/quorvel-sky \
        [OBSERVERS] [SIGMA] [CAMPAIGNS]

It exits 1 when DE405's bias reaches the goal.
"""
import importlib.util
import json
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
module_spec = importlib.util.spec_from_file_location(
    "reference", os.path.join(HERE, "..", "tests", "data", "de405_reference.py"))
reference = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(reference)

TT_MIDNIGHT = 2456083.5  # 2012-06-05, TT
DELTA_T = 66.9
TRUE_PARALLAX = 8.794144  # asin(6378.137 km / DE405's au), arcseconds


def site_contacts(geocentre, site):
    """The site's contacts (TT day fractions after TT_MIDNIGHT), each within
    15 minutes of the geocentre's."""
    times = []
    for k, t in enumerate(geocentre):
        inner = k in (1, 2)
        f = lambda x: reference.excess(TT_MIDNIGHT, x, DELTA_T, site, inner)  # noqa: E731
        times.append(reference.root(f, t - 900 / 86400, t + 900 / 86400))
    return times


def iso(fraction_tt):
    seconds = fraction_tt * 86400 - DELTA_T  # UT1 after 0 h UT1 of 2012-06-05
    day = 5 + int(seconds // 86400)
    seconds -= (day - 5) * 86400
    h, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    return "2012-06-%02dT%02d:%02d:%07.4f" % (day, h, m, s)


def reduce(program, rows, ephemeris, sigma):
    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as log:
        log.write("observer,lat,lon,height,contact,time,sigma\n")
        for name, lat, lon, contact, time in rows:
            log.write("%s,%.4f,%.4f,0,%s,%s,%g\n" % (name, lat, lon, contact, time, sigma))
    try:
        out = subprocess.run([program, "timings", "--delta-t", str(DELTA_T), "--ephemeris",
                              ephemeris, "--keep-all", "--json", log.name],
                             check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(log.name)
    result = json.loads(out)
    return result["parallaxArcsec"], result["parallaxSigmaFromTimingsArcsec"]


def campaign(rng, geocentre, observers, sigma):
    """Seeded sites, each observer's four contacts exact and with noise."""
    exact = []
    noisy = []
    for k in range(observers):
        lat = rng.uniform(-35, 65)
        lon = rng.uniform(110, 210)
        lon = lon - 360 if lon > 180 else lon
        times = site_contacts(geocentre, (lat, lon))
        for contact, t in zip(("I", "II", "III", "IV"), times):
            exact.append(("o%d" % k, lat, lon, contact, iso(t)))
            noisy.append(("o%d" % k, lat, lon, contact, iso(t + rng.gauss(0, sigma) / 86400)))
    return exact, noisy


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/dev/sky/quorvel-sky"
    observers = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    sigma = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    campaigns = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    geocentre = reference.contacts(TT_MIDNIGHT, 0.98, DELTA_T, None)
    print("2012, %d observers, 4 contacts each; true solar parallax %.6f\"" %
          (observers, TRUE_PARALLAX))
    print("%-5s %-8s %-22s %12s %12s %12s" % ("seed", "ephemeris", "timings", "parallax \"",
                                               "- truth \"", "sigma \""))
    worst = {"de405": 0.0, "vsop87": 0.0}
    for seed in range(2012, 2012 + campaigns):
        exact, noisy = campaign(random.Random(seed), geocentre, observers, sigma)
        for ephemeris in ("de405", "vsop87"):
            for label, rows, s in (("exact (sigma 0.1 s)", exact, 0.1),
                                   ("noise %g s" % sigma, noisy, sigma)):
                parallax, error = reduce(program, rows, ephemeris, s)
                bias = parallax - TRUE_PARALLAX
                if rows is exact:
                    worst[ephemeris] = max(worst[ephemeris], abs(bias))
                print("%-5d %-8s %-22s %12.6f %+12.6f %12.6f" % (seed, ephemeris, label, parallax,
                                                                bias, error))
    print("largest bias of the exact timings: DE405 %.4f\" (goal 0.001\"), VSOP87 %.4f\""
          % (worst["de405"], worst["vsop87"]))
    return 0 if worst["de405"] < 0.001 else 1


if __name__ == "__main__":
    sys.exit(main())
