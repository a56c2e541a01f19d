#!/usr/bin/env python3
"""Writes examples/campaign-2004.csv: a simulated campaign of school and
amateur observers timing the transit of 2004 June 8, as a teacher would make
one to try quorvel-sky timings before the real thing.

Each observer's contacts come from `quorvel-sky contacts --site ... --csv`
at the true solar parallax; every timing gets Gaussian noise of the
observer's own sigma (1 to 4 s, which the log states), internal contacts the
black drop (II seen 4 s late, III 4 s early), three timings a gross error
(a minute misread either way, a contact timed five minutes late), and a third of the
observers keep local mean time. Seeded: the file is the same on every run.

    examples/make-campaign-2004.py build/release/sky/quorvel-sky > examples/campaign-2004.csv
"""
import csv
import io
import random
import subprocess
import sys

program = sys.argv[1] if len(sys.argv) > 1 else "quorvel-sky"
rng = random.Random(2004)
out = csv.writer(sys.stdout, lineterminator="\n")
out.writerow(["observer", "lat", "lon", "height", "contact", "time", "sigma", "clock"])
timings = []
for n in range(48):
    # Europe, Africa and western Asia saw the whole transit.
    lat = round(rng.uniform(-30, 62), 3)
    lon = round(rng.uniform(-10, 60), 3)
    height = round(rng.uniform(0, 800))
    sigma = rng.choice([1, 1.5, 2, 3, 4])
    clock = "lmt" if n % 3 == 2 else "utc"
    text = subprocess.run([program, "contacts", "2004-06-08", "--site", f"{lat},{lon},{height}",
                           "--csv"], check=True, capture_output=True, text=True).stdout
    rows = list(csv.DictReader(io.StringIO(text)))
    # Each observer times what the sky and the school day allow: two to four.
    kinds = rng.choice([["II", "III"], ["I", "II", "III"], ["I", "II", "III", "IV"]])
    mine = []
    for row in rows:
        if row["contact"] not in kinds or float(row["sun_altitude_deg"]) < 5:
            continue
        clock_time = row["time"].split("T")[1]
        h, m, sec = clock_time.split(":")
        seconds = int(h) * 3600 + int(m) * 60 + float(sec)
        seconds += rng.gauss(0, sigma) + {"II": 4, "III": -4}.get(row["contact"], 0)
        mine.append([f"observer {n + 1:02d}", lat, lon, height, row["contact"], seconds, sigma,
                     clock])
    # Halley's method needs two timings of an observer: the low Sun may leave one.
    if len(mine) >= 2:
        timings += mine
# The gross errors: a minute misread either way, and a contact timed five
# minutes late.
for index, error in ((20, 60), (51, -60), (90, 300)):
    timings[index][5] += error
for observer, lat, lon, height, contact, seconds, sigma, clock in timings:
    if clock == "lmt":
        seconds += lon * 240
    seconds = round(seconds, 1)
    day = 8 + int(seconds // 86400)
    seconds = round(seconds % 86400, 1)
    stamp = "2004-06-%02dT%02d:%02d:%04.1f" % (day, seconds // 3600, seconds // 60 % 60,
                                               seconds % 60)
    out.writerow([observer, lat, lon, height, contact, stamp, sigma, clock])
