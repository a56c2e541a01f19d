#!/usr/bin/env python3
"""An observing log for quorvel-sky reduce, on standard output.

make_log.py PREDICTED N [SIGMA] [SEED]: N lines drawn from the positions
that `quorvel-sky predict --csv` wrote to the file PREDICTED, each with
Gaussian noise of SIGMA solar radii (default 0.002) on every coordinate and
that sigma in its own column, in the order of the predicted instants (a
class's observers reporting pass after pass). The seed (default 2012) makes
the log the same on every run.

make_log.py --distinct N: N lines at N different instants (the time's
seconds carry decimals), the worst case for reduce, which computes the
geometry once per instant; positions are a fixed pair, as only the time
matters for the cost.
"""
import csv
import random
import sys


def distinct(n):
    print("date,time,x1,y1,x2,y2,sigma")
    start = 23 * 3600  # 2012-06-05 23:00 UT, Venus on the disc until 04:31
    step = 5 * 3600 / n
    for i in range(n):
        t = start + i * step
        day, t = ("2012-06-05", t) if t < 86400 else ("2012-06-06", t - 86400)
        h, rest = divmod(t, 3600)
        m, s = divmod(rest, 60)
        print(f"{day},{int(h):02d}:{int(m):02d}:{s:09.6f},"
              "-0.1457766,0.5859515,-0.1566547,0.5508652,0.002")


def main():
    if sys.argv[1] == "--distinct":
        distinct(int(sys.argv[2]))
        return
    with open(sys.argv[1], newline="") as f:
        # predict --csv states its conventions first, on lines of "#".
        predicted = list(csv.DictReader(line for line in f if not line.startswith("#")))
    n = int(sys.argv[2])
    sigma = float(sys.argv[3]) if len(sys.argv) > 3 else 0.002
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 2012)
    out = sys.stdout
    out.write("date,time,x1,y1,x2,y2,sigma\n")
    per = max(1, n // len(predicted))
    written = 0
    for row in predicted:
        for _ in range(per if row is not predicted[-1] else n - written):
            if written == n:
                break
            x1, y1, x2, y2 = (float(row[k]) + rng.gauss(0, sigma) for k in ("x1", "y1", "x2", "y2"))
            out.write(f"{row['date']},{row['time']},{x1:.7f},{y1:.7f},{x2:.7f},{y2:.7f},{sigma}\n")
            written += 1


if __name__ == "__main__":
    main()
