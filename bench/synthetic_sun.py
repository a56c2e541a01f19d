#!/usr/bin/python3
"""Synthetic photographs of the Sun with Venus in transit, for quorvel-sky
measure's benchmark and tests. Debian's python3-numpy and python3-pil.

The physical model, step by step:
  1. The photosphere: a disc of radius R pixels, limb-darkened by the
     quadratic law I(mu) = 1 - a (1 - mu) - b (1 - mu)^2 with a = 0.47,
     b = 0.23 (visible light), mu the cosine of the angle from the disc's
     centre. Rendered at OVERSAMPLE x OVERSAMPLE points a pixel and averaged,
     which integrates each pixel's area.
  2. Venus: a black disc of radius --ratio x R (its apparent radius over the
     Sun's: 0.0305 in June 2012, 0.0307 in June 2004), centred at (--x, --y)
     solar radii, x east and y north.
  3. Sunspots (--spots N): an umbra at 0.25 of the photosphere's brightness
     inside a penumbra at 0.75, the penumbra 2.2 times the umbra's radius;
     placed at random, never on Venus.
  4. Orientation: celestial north at --north-angle degrees from the image's up
     towards its left; east 90 degrees further on (to its right with --mirror,
     as through a star diagonal).
  5. A passing cloud (--cloud T): a soft band across the image whose
     transmission falls to T at its middle.
  6. Seeing and the optics: a Gaussian blur of --blur pixels (sigma).
  7. The sensor: --full-well electrons at the disc's centre, photon noise
     (Poisson) and --read-noise electrons (Gaussian), then quantised to 8 bits
     (JPEG, PNG) or 16 (PNG16, TIFF) or written as 32-bit floats (FITS).
  8. The frame: --width x --height pixels with the Sun's centre at
     (--sun-x, --sun-y) pixels (from the top left): a frame smaller than the
     disc cuts it.
  9. JPEG compression at --quality; EXIF DateTimeOriginal from --time (as the
     camera writes it, in the camera's clock); FITS DATE-OBS likewise.
The output format follows the file's extension: .jpg, .png, .tif, .fits.
"""

import argparse
import math

import numpy as np
from PIL import Image

OVERSAMPLE = 2


def render(a):
    rng = np.random.default_rng(a.seed)
    h, w = a.height, a.width
    radius = a.radius
    p = math.radians(a.north_angle)
    north = np.array([-math.sin(p), math.cos(p)])  # image (u right, v up)
    east = np.array([math.cos(p), math.sin(p)]) if a.mirror else np.array([-math.cos(p), -math.sin(p)])

    def image_point(x, y):
        d = x * east + y * north
        return a.sun_x + d[0] * radius, a.sun_y - d[1] * radius

    venus_x, venus_y = image_point(a.x, a.y)
    venus_r = a.ratio * radius
    spots = []
    while len(spots) < a.spots:
        rr = math.sqrt(rng.uniform(0, 0.8))
        t = rng.uniform(0, 2 * math.pi)
        sx, sy = a.sun_x + rr * radius * math.cos(t), a.sun_y + rr * radius * math.sin(t)
        if math.hypot(sx - venus_x, sy - venus_y) < 5 * venus_r:
            continue
        spots.append((sx, sy, rng.uniform(0.2, 0.7) * venus_r))

    # Only the Sun's box (and a margin for the blur) holds light before the noise.
    margin = int(4 * a.blur + 4)
    x0 = max(0, int(a.sun_x - radius) - margin)
    x1 = min(w, int(a.sun_x + radius) + margin + 2)
    y0 = max(0, int(a.sun_y - radius) - margin)
    y1 = min(h, int(a.sun_y + radius) + margin + 2)
    bw, bh = max(0, x1 - x0), max(0, y1 - y0)
    box = np.zeros((bh, bw))
    step = 1.0 / OVERSAMPLE
    offsets = (np.arange(OVERSAMPLE) + 0.5) * step - 0.5
    rows_per_block = max(1, 2_000_000 // max(1, bw * OVERSAMPLE * OVERSAMPLE))
    for top in range(0, bh, rows_per_block):
        bottom = min(bh, top + rows_per_block)
        jj = np.arange(y0 + top, y0 + bottom)
        ii = np.arange(x0, x1)
        acc = np.zeros((bottom - top, bw))
        for oy in offsets:
            for ox in offsets:
                y = (jj + oy)[:, None]
                x = (ii + ox)[None, :]
                r = np.hypot(x - a.sun_x, y - a.sun_y) / radius
                mu = np.sqrt(np.clip(1 - r * r, 0, 1))
                v = np.where(r < 1, 1 - 0.47 * (1 - mu) - 0.23 * (1 - mu) ** 2, 0.0)
                v = np.where(np.hypot(x - venus_x, y - venus_y) < venus_r, 0.0, v)
                for sx, sy, ur in spots:
                    d = np.hypot(x - sx, y - sy)
                    v = np.where(d < ur, v * 0.25, np.where(d < 2.2 * ur, v * 0.75, v))
                acc += v
        box[top:bottom] = acc / OVERSAMPLE ** 2
    if a.cloud < 1 and box.size:
        yy, xx = np.mgrid[y0:y1, x0:x1]
        band = (xx * 0.6 + yy * 0.8 - (a.sun_x * 0.6 + a.sun_y * 0.8 + 0.3 * radius)) / (0.25 * radius)
        box *= 1 - (1 - a.cloud) * np.exp(-0.5 * band * band)
    if a.blur > 0 and box.size:
        fy = np.fft.fftfreq(bh)[:, None]
        fx = np.fft.rfftfreq(bw)[None, :]
        kernel = np.exp(-2 * (math.pi * a.blur) ** 2 * (fx * fx + fy * fy))
        box = np.fft.irfft2(np.fft.rfft2(box) * kernel, s=(bh, bw))
    out = np.zeros((h, w))
    out[y0:y1, x0:x1] = box
    electrons = np.clip(out, 0, None) * a.full_well + 0.002 * a.full_well
    if a.full_well > 0:
        electrons = rng.poisson(electrons).astype(np.float64)
    electrons += rng.normal(0, a.read_noise, electrons.shape)
    return electrons / (a.full_well * 1.002)


def write_fits(path, data, taken):
    cards = ["SIMPLE  =                    T", "BITPIX  =                  -32", "NAXIS   =                    2",
             "NAXIS1  = %20d" % data.shape[1], "NAXIS2  = %20d" % data.shape[0]]
    if taken:
        cards.append("DATE-OBS= '%s'" % taken.replace(" ", "T"))
    cards.append("END")
    header = "".join(c.ljust(80) for c in cards)
    header = header.ljust((len(header) + 2879) // 2880 * 2880)
    body = np.flipud(data).astype(">f4").tobytes()
    body += b"\0" * ((-len(body)) % 2880)
    with open(path, "wb") as f:
        f.write(header.encode("ascii") + body)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("output")
    ap.add_argument("--width", type=int, default=1200)
    ap.add_argument("--height", type=int, default=1200)
    ap.add_argument("--sun-x", type=float, default=None)
    ap.add_argument("--sun-y", type=float, default=None)
    ap.add_argument("--radius", type=float, default=500)
    ap.add_argument("--x", type=float, default=0.3)
    ap.add_argument("--y", type=float, default=-0.4)
    ap.add_argument("--ratio", type=float, default=0.0305)
    ap.add_argument("--north-angle", type=float, default=0)
    ap.add_argument("--mirror", action="store_true")
    ap.add_argument("--spots", type=int, default=3)
    ap.add_argument("--cloud", type=float, default=1.0)
    ap.add_argument("--blur", type=float, default=1.5)
    ap.add_argument("--full-well", type=float, default=20000)
    ap.add_argument("--read-noise", type=float, default=10)
    ap.add_argument("--quality", type=int, default=92)
    ap.add_argument("--time", default="", help="YYYY:MM:DD hh:mm:ss as the camera writes it")
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    if a.sun_x is None:
        a.sun_x = (a.width - 1) / 2
    if a.sun_y is None:
        a.sun_y = (a.height - 1) / 2
    data = render(a)
    name = a.output.lower()
    if name.endswith((".fits", ".fit", ".fts")):
        taken = a.time.replace(":", "-", 2) if a.time else ""
        write_fits(a.output, data.astype(np.float32), taken)
        return
    if name.endswith((".tif", ".tiff")) or name.endswith(".16.png"):
        img = Image.fromarray(np.clip(data * 60000, 0, 65535).astype(np.uint16))
    else:
        img = Image.fromarray(np.clip(data * 235, 0, 255).astype(np.uint8))
    exif = Image.Exif()
    if a.time:
        exif[0x8769] = {36867: a.time}
    if name.endswith((".jpg", ".jpeg")):
        img.convert("RGB").save(a.output, quality=a.quality, exif=exif.tobytes())
    else:
        img.save(a.output)


if __name__ == "__main__":
    main()
