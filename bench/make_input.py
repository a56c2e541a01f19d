#!/usr/bin/env python3
"""Writes a streamed observing log for quorvel on standard output.

usage: make_input.py PASSES [SEED]

The Sun and site screen is answered once (some values typed, some kept with
Enter), then each pass answers the time and the planet's position on the disc
from both sites the way a person or a logging script types them: times in the
hh.mm form, coordinates with six decimals, now and then a decimal comma, a
leading blank, Enter to keep a value, and occasionally a text that is not a
number (answered with the bell), followed by a good value.

The same seed gives the same bytes, and the first K passes of a longer log
are those of a shorter one, so two sizes differ only by whole passes.
"""

import random
import sys

REJECTED = ["abc", "0.21o", "1e", "-", "+", "0,2 1", "1,234.5", "- 5", "x1", "0.2105 "]


def number(rng, value, decimals):
    text = f"{value:.{decimals}f}"
    roll = rng.random()
    if roll < 0.25:
        text = text.replace(".", ",")
    elif roll < 0.30:
        text = " " + text
    return text


def time_answer(rng):
    hours = rng.choice([22, 23, 0, 1, 2, 3, 4])
    minutes = rng.randrange(60)
    text = f"{hours:02d}.{minutes:02d}" if rng.random() < 0.5 else f"{hours}.{minutes:02d}"
    return text.replace(".", ",") if rng.random() < 0.2 else text


def answer(rng, typed):
    """One value's lines: mostly the typed value, sometimes Enter, rarely a rejected text first."""
    roll = rng.random()
    if roll < 0.15:
        return [""]
    if roll < 0.18:
        return [rng.choice(REJECTED), typed]
    return [typed]


def sun_and_sites():
    # Typed and kept values mixed; the kept ones are the built-in example.
    return ["74.204", "", "15,76", "16:59:14", "", "0.715", "-33.862", "151,205", "", "-149.983"]


def passes(rng, count):
    for i in range(count):
        # Venus crosses the disc on a chord, a little further each pass (over and
        # over again); the two sites see it displaced by the parallax.
        t = (i * 0.000731) % 1.0
        x1 = -0.85 + 1.7 * t
        y1 = 0.62 - 0.1 * t
        x2 = x1 + 0.00996 + rng.uniform(-0.002, 0.002)
        y2 = y1 - 0.0354 + rng.uniform(-0.002, 0.002)
        lines = []
        lines += answer(rng, time_answer(rng))
        for value in (x1, y1, x2, y2):
            lines += answer(rng, number(rng, value, 6))
        yield lines


def main():
    count = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 2012)
    out = sys.stdout
    out.write("\n".join(sun_and_sites()) + "\n")
    chunk = []
    for lines in passes(rng, count):
        chunk.append("\n".join(lines))
        if len(chunk) == 4096:
            out.write("\n".join(chunk) + "\n")
            chunk.clear()
    if chunk:
        out.write("\n".join(chunk) + "\n")


if __name__ == "__main__":
    main()
