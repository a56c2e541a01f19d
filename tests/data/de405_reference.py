#!/usr/bin/python3
"""Writes tests/data/de405-contacts.tsv: contacts of the transits of Venus of
2004 and 2012, from the Earth's centre and from sites, computed from JPL's
DE405 itself (every body JPL gives: Venus, the Earth-Moon barycentre, the
Moon and the Sun) with ERFA, independently of quorvel-sky's code.

Source: JPL DE405 (public domain) as Debian's casacore-data-jpl-de405 holds
it; ERFA (liberfa1, BSD-3-Clause) through ctypes. Needs python3-casacore and
python3-numpy; run from the repository's top:

    /usr/bin/python3 tests/data/de405_reference.py > tests/data/de405-contacts.tsv

The conventions are those quorvel-sky states with its results: the Sun's
radius 959.63" and Venus's 8.41" at 1 au (light-time distances), light time
and aberration (eraAb, the observer's barycentric velocity), the IAU
2006/2000A precession-nutation and sidereal time of the instant (eraPnm06a,
eraGst06a), sites on the WGS84 ellipsoid, no refraction and no
gravitational deflection. TDB from TT by eraDtdb. Delta T is fixed for each
transit (the column deltaT) so that UT1 = TT - deltaT.
"""
import ctypes
import math

import casacore.tables
import numpy as np

TABLE = "/usr/share/casacore/data/ephemerides/DE405"
LAYOUT = {"venus": (171, 10, 2), "emb": (231, 13, 2), "moon": (441, 13, 8), "sun": (753, 11, 2)}
SUN_RADIUS = 959.63  # arcseconds at 1 au
VENUS_RADIUS = 8.41
C_AU_PER_DAY = 299792.458 * 86400 / 149597870.7  # ERFA's c and au
ARCSEC = math.pi / 180 / 3600

erfa = ctypes.CDLL("liberfa.so.1")
Double3 = ctypes.c_double * 3
Matrix3 = Double3 * 3
erfa.eraGst06a.restype = ctypes.c_double
erfa.eraDtdb.restype = ctypes.c_double
d = ctypes.c_double

table = casacore.tables.table(TABLE, ack=False)
keywords = table.getkeywords()
AU_KM = keywords["AU"]
EMRAT = keywords["EMRAT"]
RECORDS = table.getcol("x")
FIRST = table.getcol("MJD")


def barycentric(body, jd1, jd2):
    """Position (au) of a body at a TDB date; the Moon's is geocentric."""
    offset, terms, parts = LAYOUT[body]
    mjd = (jd1 - 2400000.5) + jd2
    index = int((mjd - FIRST[0]) // 32)
    since = (jd1 - 2400000.5 - FIRST[index]) + jd2
    part_days = 32 / parts
    part = min(int(since // part_days), parts - 1)
    u = 2 * (since - part * part_days) / part_days - 1
    at = offset - 3 + part * 3 * terms
    c = RECORDS[index][at : at + 3 * terms].reshape(3, terms)
    return np.polynomial.chebyshev.chebval(u, c.T) / AU_KM


def earth(jd1, jd2):
    return barycentric("emb", jd1, jd2) - barycentric("moon", jd1, jd2) / (1 + EMRAT)


def apparent(tt1, tt2, delta_t, site):
    """The Sun's and Venus's apparent directions (true equator of date) and
    light-time distances from a site (None: the Earth's centre)."""
    ut2 = tt2 - delta_t / 86400
    tdb2 = tt2 + erfa.eraDtdb(d(tt1), d(tt2), d(ut2 % 1), d(0), d(0), d(0)) / 86400
    npb = Matrix3()
    erfa.eraPnm06a(d(tt1), d(tt2), npb)
    npb = np.array([[npb[i][j] for j in range(3)] for i in range(3)])
    h = 0.005
    e = earth(tt1, tdb2)
    ev = (earth(tt1, tdb2 + h) - earth(tt1, tdb2 - h)) / (2 * h)
    if site is None:
        p = np.zeros(3)
        v = np.zeros(3)
    else:
        lat, lon = site
        xyz = Double3()
        erfa.eraGd2gc(1, d(math.radians(lon)), d(math.radians(lat)), d(0), xyz)
        gast = erfa.eraGst06a(d(tt1), d(ut2), d(tt1), d(tt2))
        r = np.array(xyz[:]) / (AU_KM * 1000)
        c, s = math.cos(gast), math.sin(gast)
        of_date = np.array([c * r[0] - s * r[1], s * r[0] + c * r[1], r[2]])
        omega = 7.292115e-5 * 86400  # radians per day
        v_of_date = np.array([-omega * of_date[1], omega * of_date[0], 0])
        p = npb.T @ of_date
        v = npb.T @ v_of_date
    ob = e + p
    ov = ev + v
    sun_here = barycentric("sun", tt1, tdb2)
    seen = {}
    for body in ("sun", "venus"):
        tau = 0
        for _ in range(4):
            q = barycentric(body, tt1, tdb2 - tau)
            if body == "venus":
                q = q
            dist = np.linalg.norm(q - ob)
            tau = dist / C_AU_PER_DAY
        natural = (q - ob) / dist
        vc = ov / C_AU_PER_DAY
        proper = Double3()
        erfa.eraAb(Double3(*natural), Double3(*vc), d(np.linalg.norm(ob - sun_here)),
                   d(math.sqrt(1 - vc @ vc)), proper)
        seen[body] = (npb @ np.array(proper[:]), dist)
    return seen


def excess(tt1, tt2, delta_t, site, inner):
    seen = apparent(tt1, tt2, delta_t, site)
    (s, sd), (v, vd) = seen["sun"], seen["venus"]
    separation = math.atan2(np.linalg.norm(np.cross(s, v)), s @ v)
    rs = SUN_RADIUS / sd * ARCSEC
    rv = VENUS_RADIUS / vd * ARCSEC
    return separation - (rs - rv if inner else rs + rv)


def root(f, a, b):
    fa = f(a)
    for _ in range(60):
        m = (a + b) / 2
        fm = f(m)
        if (fm < 0) == (fa < 0):
            a, fa = m, fm
        else:
            b = m
        if b - a < 1e-5 / 86400:
            break
    return (a + b) / 2


def contacts(tt1, middle, delta_t, site):
    """Contacts I-IV as TT day fractions after tt1, searched about middle."""
    separation = lambda t: excess(tt1, t, delta_t, site, False) + 0  # noqa: E731
    lo, hi = middle - 0.2, middle + 0.2
    for _ in range(60):  # golden-section search for the least separation
        a = hi - (hi - lo) / 1.618033988749895
        b = lo + (hi - lo) / 1.618033988749895
        if separation(a) < separation(b):
            hi = b
        else:
            lo = a
    least = (lo + hi) / 2
    times = []
    for inner, sign in ((False, -1), (True, -1), (True, 1), (False, 1)):
        f = lambda t: excess(tt1, t, delta_t, site, inner)  # noqa: E731
        far = least + sign * 0.05
        while f(far) < 0:
            far += sign * 0.05
        times.append(root(f, *sorted((least, far))))
    return times


# transit, TT midnight (JD) of the day the times count from, Delta T (s), the
# geocentre's greatest transit (TT day fraction, roughly)
TRANSITS = [("2004", 2453164.5, 64.6, 0.347), ("2012", 2456083.5, 66.9, 0.98)]
# name, latitude, longitude (degrees, east positive), transits
SITES = [
    ("geocentre", None, None, ("2004", "2012")),
    ("Paris", 48.8566, 2.3522, ("2004",)),
    ("Cape Town", -33.9249, 18.4241, ("2004",)),
    ("Tokyo", 35.6895, 139.6917, ("2004", "2012")),
    ("Honolulu", 21.307, -157.858, ("2012",)),
    ("Anchorage", 61.218, -149.900, ("2012",)),
    ("Sydney", -33.862, 151.205, ("2012",)),
    ("Vardo", 70.3705, 31.11, ("2012",)),
]


def main():
    print("# Contacts of the transits of Venus from JPL DE405 with ERFA: written by")
    print("# tests/data/de405_reference.py (see it and README.md). Times: seconds of UT1")
    print("# (TT - deltaT) after 0 h UT1 of day, to 0.1 ms.")
    print("transit\tday\tdeltaT\tsite\tlatitude\tlongitude\tI\tII\tIII\tIV")
    for name, lat, lon, transits in SITES:
        for transit, tt1, delta_t, middle in TRANSITS:
            if transit not in transits:
                continue
            site = None if lat is None else (lat, lon)
            times = contacts(tt1, middle, delta_t, site)
            day = {"2004": "2004-06-08", "2012": "2012-06-05"}[transit]
            seconds = [t * 86400 - delta_t for t in times]
            print("\t".join([transit, day, "%.1f" % delta_t, name,
                             "-" if lat is None else "%.4f" % lat,
                             "-" if lon is None else "%.4f" % lon]
                            + ["%.4f" % s for s in seconds]))


if __name__ == "__main__":
    main()
