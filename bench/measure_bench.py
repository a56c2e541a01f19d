#!/usr/bin/python3
"""quorvel-sky measure's benchmark, driven by bench/measure.sh: synthetic
photographs (bench/synthetic_sun.py) measured by the built quorvel-sky, and
their results against the truth the pictures were made from.

  accuracy     N photographs of a 2,000-pixel Sun (radius 1000), Venus at
               random on the disc, random north angle, some mirrored, some
               clouded, some cut by the frame, as JPEG, FITS and 16-bit TIFF:
               the error of x and y in solar radii (goal: 0.0005, 1 sigma)
               and the spread of error / sigma (goal: 0.8 to 1.25)
  limb         M photographs with Venus on the limb, its centre from 0.9 of
               its radius inside the limb to 0.3 outside, at ingress and
               egress angles: the same error and error / sigma goals, and
               Venus with only a sliver on the disc refused in one line
  orientation  a three-hour series from one site, Venus where predict puts it,
               north at 23.4 degrees through a star diagonal (mirrored):
               --orient path's angle (goal: within 0.02 degrees) and mirror
  pair         two sites' series at different seconds, Venus where predict
               puts it: reduce --site A a.csv --site B b.csv's parallax
               against the ephemeris's (goal: within 1 % and within 2 sigma)
  speed        one 24-megapixel JPEG (6000 x 4000): CPU seconds of quorvel-sky
               measure (goal: 0.3 s), beside a floor, quorvel-sky-measure
               reading the header only, and two peers, libvips
               (bench/vips_decode.cpp) and PIL decoding the same JPEG whole

One run (2026-12-18, the shared two-core machine, bench preset): accuracy
0.000091 solar radii rms over 16 photographs, error / sigma spread 0.90;
Venus on the limb 0.000272 rms over 12, spread 1.19, the sliver refused;
orientation 23.4003 +/- 0.0025 degrees for 23.4, the mirror found; pair
8.7995 +/- 0.0174" against 8.7941" (+0.06 %, 0.3 sigma); speed 0.253 CPU
seconds for the 24-megapixel JPEG (goal 0.3; 0.40 s before the disc was
found on a copy decoded shrunk and only its box decoded at full size), of
which 0.202 s in quorvel-sky-measure measure, against its header alone at
0.044 s, libvips decoding the whole JPEG at 0.123 s and PIL at 0.102 s.
"""

import json
import math
import os
import random
import resource
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import synthetic_sun  # noqa: E402

SKY, WORK = sys.argv[1], sys.argv[2]
N = int(os.environ.get("QUORVEL_BENCH_IMAGES", "16"))
PAIR = int(os.environ.get("QUORVEL_BENCH_PAIR_IMAGES", "14"))
LIMB = int(os.environ.get("QUORVEL_BENCH_LIMB_IMAGES", "12"))
SYDNEY = "-33.8688,151.2093"
ANCHORAGE = "61.2181,-149.9003"


class Args:
    pass


def make(path, **kw):
    # The same photograph twice in one folder is made once (QUORVEL_BENCH_WORK).
    if os.path.exists(path):
        return
    a = Args()
    defaults = dict(width=2100, height=2100, sun_x=None, sun_y=None, radius=1000, x=0.3, y=-0.4,
                    ratio=0.0305, north_angle=0, mirror=False, spots=4, cloud=1.0, blur=2.0,
                    full_well=20000, read_noise=10, quality=92, time="", seed=1)
    defaults.update(kw)
    for k, v in defaults.items():
        setattr(a, k, v)
    if a.sun_x is None:
        a.sun_x = (a.width - 1) / 2
    if a.sun_y is None:
        a.sun_y = (a.height - 1) / 2
    a.output = path
    sys.argv = ["synthetic_sun.py"]
    synthetic_sun_main(a)


def synthetic_sun_main(a):
    import numpy as np
    from PIL import Image
    data = synthetic_sun.render(a)
    name = a.output.lower()
    if name.endswith(".fits"):
        synthetic_sun.write_fits(a.output, data.astype(np.float32), a.time.replace(":", "-", 2))
    elif name.endswith(".tif"):
        Image.fromarray(np.clip(data * 60000, 0, 65535).astype(np.uint16)).save(a.output)
    else:
        exif = Image.Exif()
        if a.time:
            exif[0x8769] = {36867: a.time}
        img = Image.fromarray(np.clip(data * 235, 0, 255).astype(np.uint8)).convert("RGB")
        img.save(a.output, quality=a.quality, exif=exif.tobytes())


def run(args):
    p = subprocess.run([SKY] + args, capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit("quorvel-sky " + " ".join(args) + ": " + p.stderr.strip())
    return p.stdout


def csv_rows(text):
    lines = [line for line in text.splitlines() if line and not line.startswith("#")]
    head = lines[0].split(",")
    return [dict(zip(head, line.split(","))) for line in lines[1:]]


def predicted(site_index, date, times):
    out = run(["predict", "--csv", "--site1", SYDNEY, "--site2", ANCHORAGE, date] + times)
    rows = csv_rows(out)
    k = "1" if site_index == 0 else "2"
    return [(float(r["x" + k]), float(r["y" + k])) for r in rows]


def clock(seconds):
    s = int(round(seconds))
    return "%02d:%02d:%02d" % (s // 3600, s // 60 % 60, s % 60)


def accuracy():
    rng = random.Random(2012)
    errors, pulls, seconds = [], [], []
    kinds = {}
    for k in range(N):
        r = 0.85 * math.sqrt(rng.random())
        t = rng.uniform(0, 2 * math.pi)
        x, y = r * math.cos(t), r * math.sin(t)
        north = rng.uniform(-180, 180)
        mirror = k % 4 == 3
        fmt = [".jpg", ".jpg", ".fits", ".tif"][k % 4]
        cloud = 0.6 if k % 5 == 2 else 1.0
        cut = k % 6 == 5
        kind = fmt + (" mirrored" if mirror else "") + (" cloud" if cloud < 1 else "") + (" cut" if cut else "")
        path = os.path.join(WORK, "acc%d%s" % (k, fmt))
        make(path, x=x, y=y, north_angle=north, mirror=mirror, cloud=cloud, blur=rng.uniform(1, 3),
             quality=rng.randint(85, 95), seed=k + 1, sun_x=1050 + (250 if cut else 0),
             time="2012:06:06 03:00:00")
        args = ["measure", "--csv", "--time", "2012-06-06T01:00:00", "--north-angle", "%.6f" % north, path]
        if mirror:
            args.append("--mirrored")
        start = time.process_time()
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        row = csv_rows(run(args))[0]
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        seconds.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
        dx, dy, s = float(row["x"]) - x, float(row["y"]) - y, float(row["sigma"])
        errors += [dx, dy]
        pulls += [dx / s, dy / s]
        kinds.setdefault(kind, []).append(math.hypot(dx, dy) / math.sqrt(2))
    rms = math.sqrt(sum(e * e for e in errors) / len(errors))
    spread = math.sqrt(sum(p * p for p in pulls) / len(pulls))
    print("accuracy: %d photographs of a 2000-pixel Sun" % N)
    for kind, e in sorted(kinds.items()):
        print("  %-24s %2d  rms error %.6f" % (kind, len(e), math.sqrt(sum(v * v for v in e) / len(e))))
    print("  x, y error rms         %.6f solar radii  (goal 0.0005)  %s" % (rms, "ok" if rms <= 0.0005 else "MISSED"))
    print("  error / sigma spread   %.2f  (goal 0.8 to 1.25)  %s" % (spread, "ok" if 0.8 <= spread <= 1.25 else "MISSED"))
    print("  CPU per image          %.2f s (4.4 megapixels)" % (sum(seconds) / len(seconds)))


def limb():
    rng = random.Random(1874)
    errors, pulls = [], []
    # On the limb Venus's radius is held at the one the measuring expects for
    # the date (the published predictions' 8.41" at 1 au): the pictures are
    # drawn with it, so that the fit is tested, not that choice.
    probe = os.path.join(WORK, "acc0.jpg")
    make(probe, seed=1, time="2012:06:06 03:00:00")
    ratio = json.loads(run(["measure", "--json", "--time", "2012-06-06T01:00:00", probe]))[
        "images"][0]["venus_ratio_expected"]
    for k in range(LIMB):
        depth = -0.9 + 1.2 * (k + rng.random()) / LIMB  # its centre beyond the limb, in its radii
        r = 1 + depth * ratio
        t = rng.uniform(0, 2 * math.pi)
        x, y = r * math.cos(t), r * math.sin(t)
        north = rng.uniform(-180, 180)
        fmt = [".jpg", ".fits", ".jpg", ".tif"][k % 4]
        path = os.path.join(WORK, "limb%d%s" % (k, fmt))
        make(path, x=x, y=y, ratio=ratio, north_angle=north, blur=rng.uniform(1, 3),
             quality=rng.randint(85, 95), seed=300 + k, time="2012:06:06 03:00:00")
        row = csv_rows(run(["measure", "--csv", "--time", "2012-06-06T01:00:00", "--north-angle",
                            "%.6f" % north, path]))[0]
        dx, dy, s = float(row["x"]) - x, float(row["y"]) - y, float(row["sigma"])
        errors += [dx, dy]
        pulls += [dx / s, dy / s]
        print("  %-10s depth %+.2f  error %.6f (radial %+.6f)  sigma %.6f" % (
            os.path.basename(path), depth, math.hypot(dx, dy) / math.sqrt(2), (dx * x + dy * y) / r, s))
    rms = math.sqrt(sum(e * e for e in errors) / len(errors))
    spread = math.sqrt(sum(p * p for p in pulls) / len(pulls))
    path = os.path.join(WORK, "sliver.jpg")
    make(path, x=1 + 0.7 * ratio, y=0, ratio=ratio, seed=399, time="2012:06:06 03:00:00")
    p = subprocess.run([SKY, "measure", "--time", "2012-06-06T01:00:00", path], capture_output=True, text=True)
    refused = p.returncode == 1 and p.stdout == "" and p.stderr.count("\n") == 1
    print("limb: %d photographs with Venus on the limb (its centre 0.9 of its radius inside to 0.3 outside)" % LIMB)
    print("  x, y error rms         %.6f solar radii  (goal 0.0005)  %s" % (rms, "ok" if rms <= 0.0005 else "MISSED"))
    print("  error / sigma spread   %.2f  (goal 0.8 to 1.25)  %s" % (spread, "ok" if 0.8 <= spread <= 1.25 else "MISSED"))
    print("  a sliver on the disc   %s: %s" % ("refused" if refused else "NOT REFUSED", p.stderr.strip()))


def orientation():
    times = [clock((22.75 * 3600 + 900 * k) % 86400) for k in range(13)]  # 22:45 to 01:45 UT
    dates = ["2012-06-05" if 22.75 * 3600 + 900 * k < 86400 else "2012-06-06" for k in range(13)]
    paths = []
    for k, (d, t) in enumerate(zip(dates, times)):
        x, y = predicted(0, d, [t])[0]
        path = os.path.join(WORK, "orient%d.fits" % k)
        make(path, x=x, y=y, north_angle=23.4, mirror=True, seed=100 + k,
             time=d.replace("-", ":") + " " + t)
        paths.append(path)
    out = json.loads(run(["measure", "--json", "--site", SYDNEY, "--orient", "path",
                          "--check", os.path.join(WORK, "orient-check.png")] + paths))
    o = out["orientation"]
    err = o["north_angle_deg"] - 23.4
    print("orientation: a three-hour series of 13 photographs from Sydney, north 23.4 deg, mirrored")
    print("  found %.4f deg +/- %.4f, mirrored %s: error %.4f deg (goal 0.02)  %s" % (
        o["north_angle_deg"], o["sigma_deg"], o["mirrored"], err,
        "ok" if abs(err) <= 0.02 and o["mirrored"] else "MISSED"))
    if os.environ.get("QUORVEL_BENCH_CHECK"):
        subprocess.run(["cp", os.path.join(WORK, "orient-check.png"), os.environ["QUORVEL_BENCH_CHECK"]])


def pair():
    tracks = []
    for site, start, step, north in ((0, 3 * 3600 + 7, 100, -31.0), (1, 3 * 3600 + 40, 110, 12.0)):
        paths = []
        times = [clock(start + step * k) for k in range(PAIR)]
        positions = predicted(site, "2012-06-06", times)
        for k, ((x, y), t) in enumerate(zip(positions, times)):
            path = os.path.join(WORK, "pair%d-%d.jpg" % (site, k))
            # The camera's clock on UT + 2 h, as its EXIF says.
            h = int(t[:2]) + 2
            make(path, x=x, y=y, north_angle=north, seed=200 + 50 * site + k,
                 time="2012:06:06 %02d%s" % (h, t[2:]))
            paths.append(path)
        site_text = SYDNEY if site == 0 else ANCHORAGE
        csv = run(["measure", "--csv", "--site", site_text, "--camera-offset", "+02:00",
                   "--north-angle", str(north)] + paths)
        name = os.path.join(WORK, "track%d.csv" % site)
        with open(name, "w") as f:
            f.write(csv)
        tracks.append(name)
    out = json.loads(run(["reduce", "--json", "--site", SYDNEY, tracks[0], "--site", ANCHORAGE, tracks[1]]))
    c = out["combined"]
    # The parallax the pictures were made with: the ephemeris's, from predict's
    # own positions reduced as a log.
    truth_log = os.path.join(WORK, "truth.csv")
    times = [o["time"] for o in out["observations"]]
    with open(truth_log, "w") as f:
        f.write(run(["predict", "--csv", "--site1", SYDNEY, "--site2", ANCHORAGE, "2012-06-06"] + [t[:8] for t in times]))
    truth = json.loads(run(["reduce", "--json", "--site", SYDNEY, "--site", ANCHORAGE, truth_log]))["combined"]["parallax"]
    rel = (c["parallax"] - truth) / truth
    within = abs(c["parallax"] - truth) / c["parallaxSigma"]
    print("pair: Sydney and Anchorage, %d JPEGs each at different seconds, paired at %d instants" % (PAIR, c["n"]))
    print("  parallax %.4f +/- %.4f arcsec against %.4f: %+.2f %%, %.1f sigma (goals 1 %%, 2 sigma)  %s" % (
        c["parallax"], c["parallaxSigma"], truth, 100 * rel, within,
        "ok" if abs(rel) <= 0.01 and within <= 2 else "MISSED"))


def speed():
    path = os.path.join(WORK, "big.jpg")
    make(path, width=6000, height=4000, radius=1000, spots=4, time="2012:06:06 03:00:00")

    def cpu(command):
        best = None
        for _ in range(3):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run(command, check=True, capture_output=True)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            used = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
            best = used if best is None else min(best, used)
        return best

    measured = cpu([SKY, "measure", "--camera-offset", "0", "--north-angle", "0", path])
    measurer = os.path.join(os.path.dirname(SKY), "quorvel-sky-measure")
    header = cpu([measurer, "header", path])
    pixels = cpu([measurer, "measure", path, "0.0308"])
    vips = cpu([os.path.join(os.path.dirname(SKY), "..", "bench", "vips_decode"), path])
    decode = cpu(["/usr/bin/python3", "-c", "from PIL import Image; Image.open('%s').load()" % path])
    python = cpu(["/usr/bin/python3", "-c", "from PIL import Image"])
    print("speed: one 24-megapixel JPEG (6000 x 4000, a 2000-pixel Sun), CPU seconds, best of 3")
    print("  quorvel-sky measure        %.3f s (goal 0.3)  %s" % (measured, "ok" if measured <= 0.3 else "MISSED"))
    print("    of which the measuring   %.3f s (quorvel-sky-measure measure; it starts twice, for the header too)" % pixels)
    print("  floor: header alone        %.3f s (quorvel-sky-measure started, the file opened)" % header)
    print("  peer: libvips decodes it   %.3f s (the whole JPEG at full size into memory, its start included)" % vips)
    print("  peer: PIL decodes the JPEG %.3f s (its own start %.3f s taken off)" % (decode - python, python))


for part in os.environ.get("QUORVEL_BENCH_PARTS", "accuracy limb orientation pair speed").split():
    globals()[part]()
    sys.stdout.flush()
