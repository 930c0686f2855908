#!/usr/bin/env python3
"""Mutation fuzzer for the script runner.

Takes the project's own Pascal scripts (tests/, bench/scripts, examples/),
mutates them (byte flips, token deletion and duplication, splices of two
scripts) and runs each mutant through scriptrun on a 2 MB native stack. A mutant may compile or
fail with an error of its own: both are fine. A signal, a run that takes
more than --cpu-seconds of processor time, a run over a minute of wall
time or a sanitizer report is a finding, except a mutant that, run again capped at a number of records,
halts at that cap (its own long loop: "long loop"); findings are saved
and make the exit status 1. The bound is
processor time, which a busy machine does not change, so with --cases and
no --seconds the verdict is the same however loaded the machine is.

    fuzz_scripts.py --runner build/bin/scriptrun [--seed N] [--seconds S]
                    [--cases N] [--cpu-seconds T] [--jobs J] [--save DIR]

The same seed gives the same mutants in the same order, whatever the
number of cases run at once (--jobs).
"""
import argparse
import collections
import concurrent.futures
import itertools
import os
import pathlib
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS_DIRS = ["tests", "bench/scripts", "examples"]
TOKEN = re.compile(r"'(?:[^'\n]|'')*'?|[A-Za-z_][A-Za-z_0-9]*|\$[0-9A-Fa-f]+|[0-9]+(?:\.[0-9]+)?|:=|<=|>=|<>|\.\.|\s+|.",
                   re.S)
SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:")


def corpus():
    files = []
    for d in CORPUS_DIRS:
        base = ROOT / d
        if base.is_dir():
            files += sorted(p for p in base.rglob("*.pas") if p.is_file())
    return [(str(p.relative_to(ROOT)), p.read_bytes()) for p in files]


def tokens(data):
    return TOKEN.findall(data.decode("utf-8", "replace"))


def flip_bytes(rng, data, _):
    b = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        if not b:
            break
        i = rng.randrange(len(b))
        op = rng.randrange(3)
        if op == 0:
            b[i] ^= 1 << rng.randrange(8)
        elif op == 1:
            b[i] = rng.choice(b"(){}[];:=.,'#$+-*/<>^ \n0123456789")
        else:
            b[i] = rng.randrange(256)
    return bytes(b)


def delete_tokens(rng, data, _):
    t = tokens(data)
    for _ in range(rng.randint(1, 6)):
        if not t:
            break
        i = rng.randrange(len(t))
        del t[i:i + rng.randint(1, 3)]
    return "".join(t).encode("utf-8")


def duplicate_tokens(rng, data, _):
    t = tokens(data)
    for _ in range(rng.randint(1, 4)):
        if not t:
            break
        i = rng.randrange(len(t))
        span = t[i:i + rng.randint(1, 12)]
        t[i:i] = span * rng.choice([1, 1, 2, 5, 50, 500])
    return "".join(t).encode("utf-8")


def splice(rng, data, other):
    a, b = tokens(data), tokens(other)
    if not a or not b:
        return data
    if rng.randrange(2):
        # head of one script, tail of the other
        t = a[:rng.randrange(len(a))] + b[rng.randrange(len(b)):]
    else:
        # a stretch of the other script put into this one
        i = rng.randrange(len(b))
        t = a[:]
        at = rng.randrange(len(a) + 1)
        t[at:at] = b[i:i + rng.randint(1, 40)]
    return "".join(t).encode("utf-8")


MUTATORS = [flip_bytes, delete_tokens, duplicate_tokens, splice]


def mutant(rng, scripts):
    name, data = rng.choice(scripts)
    steps = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        mutate = rng.choice(MUTATORS)
        data = mutate(rng, data, rng.choice(scripts)[1])
        steps.append(mutate.__name__)
    return name, steps, data


# The records a mutant over the processor time bound may take when it is
# run again: one that merely loops long (its own loop of millions of turns)
# halts after them well within the bound, one that hangs elsewhere does not.
RECORD_LIMIT = 20000000
# The wall time a run may take (a run that waits for something that never
# comes uses no processor time).
WALL_SECONDS = 60
# The native stack each run has (as ulimit -s gives it).
STACK_BYTES = 2 * 1024 * 1024


def run_process(command, cwd, env, preexec_fn, err_path):
    """Runs the command, its error output into err_path. Gives its exit
    status as subprocess does (a negative signal number; None when it did
    not end within WALL_SECONDS and was killed), the error output and the
    processor time the process took (its own, whatever runs beside it)."""
    with open(err_path, "w+b") as err:
        p = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err, env=env,
                             cwd=cwd, preexec_fn=preexec_fn)
        ended = []
        waiter = threading.Thread(target=lambda: ended.append(os.wait4(p.pid, 0)), daemon=True)
        waiter.start()
        waiter.join(WALL_SECONDS)
        timed_out = not ended
        if timed_out:
            p.kill()
            waiter.join()
        _, status, usage = ended[0]
        p.returncode = os.waitstatus_to_exitcode(status)   # (reaped here, not by Popen)
        err.seek(0)
        return None if timed_out else p.returncode, err.read(), usage.ru_utime + usage.ru_stime


def run(runner, path, cpu_seconds, options=()):
    """The outcome of one run, its error output and the processor time it
    took. A run over the processor time limit is run again with a limit of
    records: halted by it, the time went to the script's own long loop,
    which is no finding ("long loop")."""
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")

    def limit():
        cpu = max(1, int(cpu_seconds))
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu + 5))
        # (A script that nests without end stops where this stack runs
        # out: with the system's default one, a nesting of objects takes
        # 2 GB and seconds of processor time, many times that beside other
        # such runs.)
        resource.setrlimit(resource.RLIMIT_STACK, (STACK_BYTES, STACK_BYTES))
    returncode, stderr, cpu = run_process([runner, *options, path], os.path.dirname(path), env, limit,
                                          path + ".err")
    if returncode is None:
        # (Waiting without using the processor: no bound of processor time
        # ends it.)
        return "wall time limit", stderr, cpu
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return "sanitizer", stderr, cpu
    if returncode == -signal.SIGXCPU:
        if not options:
            again, err, more = run(runner, path, cpu_seconds, ("--max-records", str(RECORD_LIMIT)))
            if again == "script error" and b"Halted after %d records" % RECORD_LIMIT in err:
                return "long loop", b"", cpu
            if again != "processor time limit":
                return again, err, cpu
        return "processor time limit", b"", cpu
    if returncode < 0:
        return "signal %d" % -returncode, stderr, cpu
    if returncode == 0:
        return "ran", b"", cpu
    if returncode == 1:
        return "script error", stderr if options else b"", cpu
    return "exit %d" % returncode, stderr, cpu


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=60, help="start no new case after this many seconds (0: no limit)")
    ap.add_argument("--cases", type=int, default=0, help="stop after this many cases (0: only the time limit)")
    ap.add_argument("--cpu-seconds", type=float, default=5,
                    help="processor seconds one run may take (some twelve times the slowest run of seed 1, 0.4 s)")
    ap.add_argument("--jobs", type=int, default=1, help="cases run at once")
    ap.add_argument("--save", default="", help="folder for the scripts of findings")
    args = ap.parse_args()
    args.runner = os.path.abspath(args.runner)
    if args.seconds == 0 and args.cases == 0:
        ap.error("give --cases or --seconds")

    scripts = corpus()
    if not scripts:
        print("no scripts found under", ", ".join(CORPUS_DIRS))
        return 2
    rng = random.Random(args.seed)
    counts = {}
    findings = []
    start = time.monotonic()
    slowest = 0.0

    def cases():
        """The mutants in the seed's order (numbered from 1), until the
        number of cases or the time is up."""
        case = 0
        while ((args.seconds == 0 or time.monotonic() - start < args.seconds)
               and (args.cases == 0 or case < args.cases)):
            case += 1
            yield (case, *mutant(rng, scripts))

    with tempfile.TemporaryDirectory(prefix="fuzz_scripts_") as work:
        def run_case(case, name, steps, data):
            # Each mutant in a folder of its own: a file one writes where it
            # runs meets no other's.
            folder = os.path.join(work, "case%d" % case)
            os.mkdir(folder)
            path = os.path.join(folder, "mutant.pas")
            with open(path, "wb") as f:
                f.write(data)
            outcome, err, cpu = run(args.runner, path, args.cpu_seconds)
            shutil.rmtree(folder, ignore_errors=True)
            return case, name, steps, data, outcome, err, cpu

        # The cases run --jobs at a time; their outcomes are reported in
        # their order.
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            pending = collections.deque()
            waiting = cases()
            for ahead in itertools.islice(waiting, 2 * max(1, args.jobs)):
                pending.append(pool.submit(run_case, *ahead))
            while pending:
                case, name, steps, data, outcome, err, cpu = pending.popleft().result()
                for ahead in itertools.islice(waiting, 1):
                    pending.append(pool.submit(run_case, *ahead))
                slowest = max(slowest, cpu)
                counts[outcome] = counts.get(outcome, 0) + 1
                if outcome not in ("ran", "script error", "long loop"):
                    findings.append((case, name, steps, outcome))
                    print("case %d from %s (%s): %s" % (case, name, "+".join(steps), outcome))
                    if err:
                        sys.stdout.write(err.decode("utf-8", "replace")[-3000:])
                    if args.save:
                        os.makedirs(args.save, exist_ok=True)
                        with open(os.path.join(args.save, "case%06d.pas" % case), "wb") as f:
                            f.write(data)
    cases = sum(counts.values())
    elapsed = time.monotonic() - start
    print("seed %d: %d cases in %.0f s from %d scripts; slowest %.2f processor s"
          % (args.seed, cases, elapsed, len(scripts), slowest))
    for outcome in sorted(counts):
        print("  %-14s %d" % (outcome, counts[outcome]))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
