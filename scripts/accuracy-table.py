#!/usr/bin/env python3
"""Runs quorvel on every case of the 2012 transit data and writes a markdown
table of what it prints, next to the true astronomical unit, to stdout.

Usage: python3 scripts/accuracy-table.py [PROGRAM] [DATA]
  PROGRAM  the built quorvel (default build/release/quorvel)
  DATA     the cases (default tests/data/transits-2012.tsv)
Relative paths are taken from the repository's top folder.

Each case is fed as a person would answer the prompts: the fifteen answers one
a line, then the end of input. The figures in the table are the ones quorvel
prints; only the last column is worked out here, from the printed AU and the
true one. Exits with status 1, saying which case, when quorvel fails on one.
docs/accuracy.md holds the table this writes.
"""

import csv
import re
import subprocess
import sys
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent

# The columns holding the fifteen answers, in the order the prompts ask.
ANSWER_COLUMNS = ["sunRa", "sunDec", "sunRadius", "sidereal", "sunDistance",
                  "radiusRatio", "lat1", "lon1", "lat2", "lon2", "time",
                  "x1", "y1", "x2", "y2"]

# Label of each figure in the results block, and the unit after its value.
FIGURES = {
    "beta": ("Parallactic displacement beta :", '"'),
    "delta": ("Linear distance of the two observers Delta :", " RE"),
    "projected": ("Projected distance Delta*sin(w) :", " RE"),
    "parallax": ("Parallax of the Sun piS :", '"'),
    "au": ("1 Astronomical Unit (AU) :", " RE"),
}

KIND_NAMES = {
    "ns": "north-south",
    "ew": "east-west",
    "eq2": "site 2 near the equator",
    "close": "nearby sites",
}


def run_case(program, row):
    """Returns the printed figures of one case, as texts, by name."""
    answers = "".join(row[column] + "\n" for column in ANSWER_COLUMNS)
    run = subprocess.run([str(program)], input=answers.encode("latin-1"),
                         stdout=subprocess.PIPE, check=False)
    output = run.stdout.decode("latin-1")
    if run.returncode != 0 or "Exception" in output:
        sys.exit(f"{row['id']}: quorvel ended with status {run.returncode}:\n{output[-400:]}")
    figures = {}
    for name, (label, unit) in FIGURES.items():
        found = re.search(re.escape(label) + r" +(-?[0-9]+(?:\.[0-9]+)?)" + re.escape(unit),
                          output)
        if not found:
            sys.exit(f"{row['id']}: no '{label}' in the output:\n{output[-400:]}")
        figures[name] = found.group(1)
    return figures


def when(time_text):
    """The UT instant of an hh.mm answer, with its date: the transit began on
    June 5 at about 22 h UT and ended on June 6 before 5 h."""
    hours, _, minutes = time_text.partition(".")
    day = "5 June" if int(hours) >= 12 else "6 June"
    return f"{day} {int(hours):02d}:{minutes.ljust(2, '0')}"


def percent(value):
    """A signed percentage to two decimals; one that rounds to zero is 0.00."""
    text = f"{value:+.2f}"
    return "0.00" if float(text) == 0.0 else text


def main():
    program = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("build/release/quorvel")
    data = Path(sys.argv[2]) if len(sys.argv) > 2 else Path("tests/data/transits-2012.tsv")
    program = program if program.is_absolute() else TOP / program
    data = data if data.is_absolute() else TOP / data
    if not program.is_file():
        sys.exit(f"no program at {program}: build it with cmake --workflow --preset release")

    with open(data, newline="", encoding="ascii") as table:
        rows = list(csv.DictReader(table, delimiter="\t"))

    print("| case | site pair | time (UT) | projected baseline (RE) | beta (\") "
          "| parallax (\") | AU (RE) | error of the AU (%) |")
    print("| --- | --- | --- | ---: | ---: | ---: | ---: | ---: |")
    errors = {}
    for row in rows:
        figures = run_case(program, row)
        true_au = float(row["true_au_re"])
        error = (float(figures["au"]) - true_au) / true_au * 100.0
        errors.setdefault(row["kind"], []).append(error)
        print(f"| {row['id']} | {row['pair']} ({row['kind']}) | {when(row['time'])} "
              f"| {figures['projected']} | {figures['beta']} | {figures['parallax']} "
              f"| {figures['au']} | {percent(error)} |")

    print()
    print(f"True value: 1 AU = {rows[0]['true_au_re']} RE "
          f"(solar parallax {rows[0]['true_parallax_arcsec']}\").")
    print()
    print("| kind of pair | cases | smallest error (%) | largest error (%) "
          "| mean error (%) |")
    print("| --- | ---: | ---: | ---: | ---: |")
    for kind, name in KIND_NAMES.items():
        found = errors.get(kind, [])
        if not found:
            continue
        print(f"| {kind}: {name} | {len(found)} | {percent(min(found))} "
              f"| {percent(max(found))} | {percent(sum(found) / len(found))} |")


if __name__ == "__main__":
    main()
