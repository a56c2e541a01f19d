#!/usr/bin/env python3
"""clang-tidy over the given files, each with the compile command of the build
that compiles it, remembering the files found clean.

    scripts/tidy.py [--jobs N] [--cache DIR] --database JSON... FILE...

Each file's command comes from the first compile database (compile_commands.json)
given that has it: .ci/run gives the dev build's (programs, tests and benchmark tools)
and then the fuzz build's (clang). The tests are built with GCC's precompiled
GoogleTest header, which clang cannot read: their commands lose it here, and each
test includes the header itself. Of the rest of GCC's options clang knows neither
-ffat-lto-objects nor -Wno-restrict; both concern the compiler, not the code
checked. The commands are written to build/tidy/compile_commands.json.

A file found clean is remembered in the cache folder (default
~/.cache/quorvel-tidy, outside the clone) under a hash of everything its result
depends on: the file preprocessed (clang++ -E with its command: the file and
every header it includes, as compiled), the command itself, the versions of
clang-tidy and clang++, and every .clang-tidy of the clone. Only a change to one
of these checks the file again. The clone's own path is left out of the hash,
so a fresh clone elsewhere finds the same entries. Files with findings are never
remembered: they are checked, and reported, every time.

The files left to check run as many clang-tidy processes at once as --jobs says
(default: the number of cores), the costliest first; the tests go several to a
process. Every report of a file with findings is shown at the end, whole, and
the exit status is 1.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time
from pathlib import Path

EXTRA_ARGS = ["-Wno-ignored-optimization-argument", "-Wno-unknown-warning-option"]
# clang-tidy's own count of warnings in headers it left out: noise.
GENERATED = re.compile(r"^[0-9]+ [a-z0-9 ]+ generated\.$")
TEST_BATCH = 4


def without_pch(arguments):
    """The command without GCC's precompiled header."""
    kept = []
    skip = False
    for i, arg in enumerate(arguments):
        if skip:
            skip = False
            continue
        if arg == "-Winvalid-pch":
            continue
        pch = i + 1 < len(arguments) and arguments[i + 1].endswith("cmake_pch.hxx")
        if arg == "-include" and pch:
            skip = True
            continue
        kept.append(arg)
    return kept


def preprocessing(arguments):
    """The command's options for clang++ -E: no output file, no -c."""
    options = []
    skip = False
    for arg in arguments[1:]:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        if arg == "-c":
            continue
        options.append(arg)
    return ["clang++", *options, *EXTRA_ARGS, "-E"]


def tool_versions():
    out = []
    for tool in (["clang-tidy", "--version"], ["clang++", "--version"]):
        out.append(subprocess.run(tool, check=True, capture_output=True, text=True).stdout)
    return "".join(out)


def configs(root):
    listed = subprocess.run(["git", "ls-files", "*.clang-tidy", ".clang-tidy"], cwd=root,
                            check=True, capture_output=True, text=True).stdout.split()
    text = ""
    for name in sorted(set(listed)):
        text += name + "\n" + (root / name).read_text()
    return text


def cost_rank(name):
    """Order of the checks, the longest first: the command line's files (the
    JSON and option-parsing libraries), then the tests, then the rest."""
    if name.startswith("sky/cli/"):
        return 0
    if name.startswith("tests/"):
        return 1
    return 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--cache", default=os.path.expanduser("~/.cache/quorvel-tidy"))
    parser.add_argument("--database", action="append", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    files = args.files
    root = Path.cwd().resolve()
    prefix = str(root) + "/"
    cache = Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()

    commands = {}
    for database in args.database:
        for entry in json.loads(Path(database).read_text()):
            name = entry["file"]
            name = name[len(prefix):] if name.startswith(prefix) else name
            if name not in commands:
                commands[name] = entry
    tidy_entries = []
    wanted = []
    for name in files:
        if name not in commands:
            print(f"tidy: no compile command for {name}", file=sys.stderr)
            return 1
        entry = dict(commands[name])
        arguments = without_pch(entry.get("arguments") or shlex.split(entry["command"]))
        entry.pop("arguments", None)
        entry["command"] = shlex.join(arguments)
        tidy_entries.append(entry)
        wanted.append((name, entry, arguments))
    (root / "build/tidy").mkdir(parents=True, exist_ok=True)
    (root / "build/tidy/compile_commands.json").write_text(json.dumps(tidy_entries, indent=1))

    common = tool_versions() + configs(root)

    def key_of(item):
        name, entry, arguments = item
        pre = subprocess.run(preprocessing(arguments), cwd=entry["directory"], capture_output=True)
        if pre.returncode != 0:
            return name, None  # checked, and clang-tidy will say why
        digest = hashlib.sha256()
        # The clone's path, wherever it appears (-I/clone as well as
        # /clone/file), is left out: another clone hashes alike.
        for part in (common, name, entry["command"].replace(str(root), "<clone>"),
                     entry["directory"].replace(str(root), "<clone>")):
            digest.update(part.encode() + b"\0")
        digest.update(pre.stdout.replace(str(root).encode(), b"<clone>"))
        return name, digest.hexdigest()

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        keys = dict(pool.map(key_of, wanted))
    to_check = [name for name in files if keys[name] is None or not (cache / keys[name]).exists()]
    hashed = time.monotonic() - started

    singles = [[name] for name in to_check if not name.startswith("tests/")]
    tests = [name for name in to_check if name.startswith("tests/")]
    batches = singles + [tests[i:i + TEST_BATCH] for i in range(0, len(tests), TEST_BATCH)]
    batches.sort(key=lambda batch: cost_rank(batch[0]))

    def check(batch):
        run = subprocess.run(
            ["clang-tidy", "-p", "build/tidy", "--quiet",
             *(f"--extra-arg={a}" for a in EXTRA_ARGS), *batch],
            cwd=root, capture_output=True, text=True)
        report = "\n".join(line for line in (run.stdout + run.stderr).splitlines()
                           if not GENERATED.match(line))
        return batch, run.returncode, report

    failed = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for batch, status, report in pool.map(check, batches):
            if status == 0:
                for name in batch:
                    if keys[name] is not None:
                        (cache / keys[name]).write_text(name + "\n")
            else:
                failed.append((batch, report))

    print(f"tidy: {len(files)} files, {len(files) - len(to_check)} unchanged since found clean, "
          f"{len(to_check)} checked in {len(batches)} clang-tidy runs; "
          f"{hashed:.0f} s hashing, {time.monotonic() - started:.0f} s in all")
    if failed:
        for batch, report in failed:
            print(f"== clang-tidy {' '.join(batch)}")
            print(report)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
