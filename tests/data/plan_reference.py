#!/usr/bin/python3
# Writes tests/data/plan-2012.tsv: the Sun's altitude and azimuth, the
# position angle of Venus on the disc, and sunrise and sunset, for sites of
# the 2012 transit, computed with astropy (an implementation independent of
# quorvel-sky's: its own frames, altitude-azimuth and true-equator-of-date
# transforms). Run with Debian's python3-astropy:
#   /usr/bin/python3 tests/data/plan_reference.py > tests/data/plan-2012.tsv
# Altitudes are geometric (no refraction); sunrise and sunset are the Sun's
# centre at -0.8333 degrees; position angles are in the true equator and
# equinox of date, from north through east.
import warnings

warnings.filterwarnings("ignore")
from astropy.utils import iers

iers.conf.auto_download = False
import astropy.units as u
from astropy.coordinates import TETE, AltAz, EarthLocation, get_body
from astropy.time import Time, TimeDelta

# name, latitude, longitude (degrees; the first two as tzdata's zone1970.tab
# gives Honolulu and Sydney), instants (UT), local-day starts (UT)
SITES = [
    ("Honolulu", 21 + 18 / 60 + 25 / 3600, -(157 + 51 / 60 + 30 / 3600),
     ["2012-06-05 22:10:07", "2012-06-06 04:44:00"], ["2012-06-05 10:00:00"]),
    ("Sydney", -(33 + 52 / 60), 151 + 13 / 60,
     ["2012-06-05 22:16:00", "2012-06-06 04:42:00"], ["2012-06-05 14:00:00"]),
    ("Vardø", 70.3705, 31.11,
     ["2012-06-05 22:30:00", "2012-06-06 04:40:00"], ["2012-06-05 21:00:00"]),
]


def sun_altitude(location, time):
    sun = get_body("sun", time, location)
    return sun.transform_to(AltAz(obstime=time, location=location, pressure=0 * u.hPa)).alt.deg


def crossing(location, lo, hi, level):
    flo = sun_altitude(location, lo) - level
    while (hi - lo).sec > 0.1:
        mid = lo + (hi - lo) / 2
        fmid = sun_altitude(location, mid) - level
        if (fmid > 0) == (flo > 0):
            lo, flo = mid, fmid
        else:
            hi = mid
    return lo + (hi - lo) / 2


print("site\tlatitude\tlongitude\tkind\tut\tsun_altitude\tsun_azimuth\tposition_angle")
for name, lat, lon, instants, days in SITES:
    location = EarthLocation.from_geodetic(lon=lon * u.deg, lat=lat * u.deg, height=0 * u.m)
    for text in instants:
        t = Time(text, scale="utc")
        sun = get_body("sun", t, location)
        venus = get_body("venus", t, location)
        altaz = sun.transform_to(AltAz(obstime=t, location=location, pressure=0 * u.hPa))
        pa = sun.transform_to(TETE(obstime=t, location=location)).position_angle(
            venus.transform_to(TETE(obstime=t, location=location))).deg
        print(f"{name}\t{lat:.6f}\t{lon:.6f}\tview\t{text}\t{altaz.alt.deg:.4f}\t{altaz.az.deg:.4f}\t{pa:.4f}")
    for text in days:
        start = Time(text, scale="utc")
        step = TimeDelta(600, format="sec")
        t = start
        previous = sun_altitude(location, t) + 0.8333
        events = []
        for _ in range(144):
            nxt = t + step
            now = sun_altitude(location, nxt) + 0.8333
            if (previous > 0) != (now > 0):
                kind = "rise" if now > 0 else "set"
                events.append((kind, crossing(location, t, nxt, -0.8333)))
            t, previous = nxt, now
        if not events:
            print(f"{name}\t{lat:.6f}\t{lon:.6f}\t{'up' if previous > 0 else 'down'}\t{text}\t\t\t")
        for kind, when in events:
            when.precision = 1
            print(f"{name}\t{lat:.6f}\t{lon:.6f}\t{kind}\t{when.iso}\t\t\t")
