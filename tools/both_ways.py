"""Runs a script through the script runner with the machine's fast paths on
and with the plain records alone (scriptrun --fast-paths on|off), each run
bounded by processor time and by wall time, and tells how two runs differ.

A run's outcome is its exit status (or how it was ended: a signal, over
its processor time, over its wall time), its standard output and its
standard error; both ways must give the same, byte for byte.

Each run also tells how many records it bound to a fast path (scriptrun
--count-fast-paths, the last line of its standard error, taken off before
the comparison): a run "without" the fast paths that took any, or gave no
count, compared the fast paths with themselves, and switch_failure says
so; the tools refuse to compare such runs.
"""
import difflib
import os
import re
import resource
import signal
import subprocess
from dataclasses import dataclass

# The native stack of each run (as ulimit -s gives it): a script that nests
# without end stops quickly whatever runs beside it.
STACK_BYTES = 8 * 1024 * 1024


@dataclass
class Outcome:
    status: str     # "exit 0", "signal 11 (SIGSEGV)", "over 60 s of processor time", ...
    out: bytes
    err: bytes
    cpu: float      # processor seconds the run took
    fast_records: int = None   # records bound to a fast path (None: no count printed)

    @property
    def ended(self):
        """Ended by itself (with an exit status), not by a signal or a bound."""
        return self.status.startswith("exit ")


def _children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(runner, path, fast, cpu_seconds=60.0, wall_seconds=60.0, env=None, stdin_data=None, cwd=None,
        address_limit_kb=0):
    """One run of the script at path, its fast paths on or off, in the
    folder cwd (files a script writes land there; the script's units are
    found beside it whatever the folder), under an address-space limit of
    address_limit_kb (as ulimit -v sets it; 0: none)."""
    environment = dict(os.environ if env is None else env)
    environment.setdefault("QT_QPA_PLATFORM", "offscreen")
    environment.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    # (The option decides; the variable is left out so it cannot mislead.)
    environment.pop("VORN_FAST_PATHS", None)

    def limit():
        cpu = max(1, int(cpu_seconds + 0.999))
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu + 5))
        resource.setrlimit(resource.RLIMIT_STACK, (STACK_BYTES, STACK_BYTES))
        if address_limit_kb:
            resource.setrlimit(resource.RLIMIT_AS, (address_limit_kb * 1024, address_limit_kb * 1024))

    command = [runner, "--fast-paths=" + ("on" if fast else "off"), "--count-fast-paths", path]
    # (Processor time of the children is summed over the threads that run
    # at once: it is exact for one run at a time only, and only reported.)
    before = _children_cpu()
    try:
        p = subprocess.run(command, input=stdin_data, stdin=None if stdin_data is not None else subprocess.DEVNULL,
                           capture_output=True, env=environment, cwd=cwd or os.path.dirname(os.path.abspath(path)),
                           preexec_fn=limit, timeout=wall_seconds)
    except subprocess.TimeoutExpired as e:
        err, records = _counted(e.stderr or b"")
        return Outcome("not ended within %g s of wall time" % wall_seconds, e.stdout or b"", err,
                       _children_cpu() - before, records)
    cpu = _children_cpu() - before
    if p.returncode == -signal.SIGXCPU:
        status = "over %g s of processor time" % cpu_seconds
    elif p.returncode < 0:
        try:
            name = signal.Signals(-p.returncode).name
        except ValueError:
            name = "?"
        status = "signal %d (%s)" % (-p.returncode, name)
    else:
        status = "exit %d" % p.returncode
    err, records = _counted(p.stderr)
    return Outcome(status, p.stdout, err, cpu, records)


COUNT = re.compile(rb"(?:^|\n)Fast-path records: (\d+)\n$")


def _counted(err):
    """Standard error without the count of fast-path records at its end,
    and the count (None when there is none)."""
    m = COUNT.search(err)
    if not m:
        return err, None
    return err[:m.start() + (1 if err[m.start():m.start() + 1] == b"\n" else 0)], int(m.group(1))


def switch_failure(fast, plain):
    """Why the two runs cannot be compared: the run without the fast paths
    took some or gave no count (the switch did not turn them off); "" when
    they can. (A run that took none with them on is no failure by itself:
    a script may have nothing for them; compare_fast_paths.py asks that
    some of its scripts took them.)"""
    if plain.fast_records is None:
        if not plain.ended:
            return ""   # (ended by a signal or a bound before the count: that failure is reported)
        return "the run without the fast paths printed no count of fast-path records"
    if plain.fast_records:
        return ("the run without the fast paths bound %d records to fast paths: the switch did not turn them "
                "off, so the two ways would be the fast paths twice" % plain.fast_records)
    return ""


def both(runner, path, **kwargs):
    """The runs of the script with the fast paths on and off."""
    return run(runner, path, True, **kwargs), run(runner, path, False, **kwargs)


# Addresses in error texts ("CallProc ($1,$2,$1B7FACA0,...)") differ from
# run to run: compared as one.
ADDRESS = re.compile(rb"\$[0-9A-F]{6,}")


def comparable(text):
    return ADDRESS.sub(b"$ADDRESS", text)


def first_difference(fast, plain):
    """Where the outcomes first differ: "status", or the stream and the
    first word of the first line that differs ("" when they agree)."""
    if fast.status != plain.status:
        return "status"
    for name, a, b in (("out", fast.out, plain.out), ("err", fast.err, plain.err)):
        a, b = comparable(a).split(b"\n"), comparable(b).split(b"\n")
        for x, y in zip(a + [b""] * (len(b) - len(a)), b + [b""] * (len(a) - len(b))):
            if x != y:
                return "%s:%s" % (name, (x or y).split(b" ")[0].decode("utf-8", "replace"))
    return ""


def difference(fast, plain, context_lines=3, max_lines=40):
    """How the two outcomes differ ("" when they agree), for a report."""
    parts = []
    if fast.status != plain.status:
        parts.append("status: fast paths %s, plain records %s" % (fast.status, plain.status))
    for name, a, b in (("standard output", fast.out, plain.out), ("standard error", fast.err, plain.err)):
        if comparable(a) == comparable(b):
            continue
        diff = list(difflib.unified_diff(a.decode("utf-8", "replace").splitlines(),
                                         b.decode("utf-8", "replace").splitlines(),
                                         "fast paths", "plain records", n=context_lines, lineterm=""))
        if len(diff) > max_lines:
            diff = diff[:max_lines] + ["... (%d more lines)" % (len(diff) - max_lines)]
        if not diff:   # (only the line ends differ)
            diff = ["(the bytes differ: %d against %d)" % (len(a), len(b))]
        parts.append("%s differs:\n%s" % (name, "\n".join(diff)))
    return "\n".join(parts)


def failure(outcome):
    """Why a run failed by itself: a signal, a bound, or an exit status
    other than a script's (0, or 1 after an error of the script); "" when
    it did not."""
    if outcome.status in ("exit 0", "exit 1"):
        return ""
    if outcome.ended:
        tail = outcome.err.decode("utf-8", "replace").strip().splitlines()[-1:]
        return "%s%s" % (outcome.status, (": " + tail[0]) if tail else "")
    return outcome.status
