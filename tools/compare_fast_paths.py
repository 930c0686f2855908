#!/usr/bin/env python3
"""Runs every script of the project that prints its result with the
machine's fast paths on and with the plain records alone, and compares
the two runs byte for byte (standard output, standard error, exit status).

The scripts: those under tests/ with an expected output beside them (NAME.out,
which a Basic twin shares with its Pascal script), the benchmark scripts
of bench/scripts at their own size, and the examples. Each run is bounded
by processor time and by wall time: a script that does not end, or one
that ends by a signal, fails the comparison with its name.

With --address-limit-kb every run has an address-space limit (ulimit -v),
as shared servers, batch systems and some containers set one; the
benchmark scripts and the examples must then end as they do without it,
with exit status 0.

The runs must show that the switch works: a script whose run without the
fast paths bound any record to one is refused (both runs would have taken
them), and so is the whole run when no script took a fast path with them
on.

    compare_fast_paths.py --runner build/bin/scriptrun [--jobs N]
                          [--cpu-seconds T] [--wall-seconds W] [--address-limit-kb KB] [SCRIPT...]
"""
import argparse
import concurrent.futures
import os
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import both_ways  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
SUFFIXES = (".pas", ".bas", ".vbs")


def scripts():
    found = []
    for p in sorted((ROOT / "tests").rglob("*")):
        if p.suffix in SUFFIXES and p.is_file() and p.with_suffix(".out").is_file():
            found.append(p)
    for d in ("bench/scripts", "examples"):
        found += sorted(p for p in (ROOT / d).iterdir() if p.suffix in SUFFIXES and p.is_file())
    return found


def must_succeed(path):
    """A benchmark script or an example: it prints its result and ends with
    exit status 0."""
    return any(path.parent == ROOT / d for d in ("bench/scripts", "examples"))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--cpu-seconds", type=float, default=60,
                    help="processor seconds one run may take (the slowest, bench/scripts/loop.pas on the plain "
                         "records, takes about 1.5)")
    ap.add_argument("--wall-seconds", type=float, default=60)
    ap.add_argument("--address-limit-kb", type=int, default=0,
                    help="address-space limit of every run (ulimit -v; 0: none)")
    ap.add_argument("scripts", nargs="*", help="these scripts instead of the project's")
    args = ap.parse_args()
    runner = os.path.abspath(args.runner)
    chosen = [pathlib.Path(s).resolve() for s in args.scripts] or scripts()
    start = time.monotonic()
    failures = []
    with tempfile.TemporaryDirectory(prefix="fast_paths_") as runtime:
        # (Qt's word on a missing runtime folder kept out of standard error;
        # the runs' working folder, where a script's files land.)
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)

        def compare(path):
            fast, plain = both_ways.both(runner, str(path), cpu_seconds=args.cpu_seconds,
                                         wall_seconds=args.wall_seconds, env=env, cwd=runtime,
                                         address_limit_kb=args.address_limit_kb)
            problems = [("%s (fast paths %s)" % (why, way)) for way, o in (("on", fast), ("off", plain))
                        if (why := both_ways.failure(o))]
            if args.address_limit_kb and must_succeed(path):
                problems += [("%s under ulimit -v %d (fast paths %s)%s" % (
                    o.status, args.address_limit_kb, way,
                    "".join(": " + line for line in o.err.decode("utf-8", "replace").strip().splitlines()[-1:])))
                    for way, o in (("on", fast), ("off", plain)) if o.status != "exit 0"]
            refused = both_ways.switch_failure(fast, plain)
            if refused:
                return ["not compared: " + refused], "", fast.fast_records or 0
            diff = both_ways.difference(fast, plain)
            return problems, diff, fast.fast_records or 0

        taken = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = pool.map(compare, chosen)
            for path, (problems, diff, records) in zip(chosen, results):
                name = os.path.relpath(path, ROOT)
                taken += records
                if problems or diff:
                    failures.append(name)
                    print("FAILED %s: %s" % (name, "; ".join(problems) if problems else "the two ways differ"))
                    if diff:
                        print(diff)
    if chosen and not taken:
        failures.append("the fast paths")
        print("FAILED: no script bound a record to a fast path with them on: both ways were the plain records")
    print("%d scripts run both ways in %.0f s: %s" % (len(chosen), time.monotonic() - start,
                                                      "%d failed (%s)" % (len(failures), ", ".join(failures))
                                                      if failures else "the same output"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
