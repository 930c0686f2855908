#!/usr/bin/env python3
"""The benchmark tools of bench/scripts stop with an error that names the
runner, and a non-zero exit status, when the runner given is no program,
fails on every script, or runs a start but fails on the benchmark scripts:
no table of zeros or of failures that ends as a success.

A tool whose own program is missing (perf for compare-start, valgrind for
compare-ir) is tried with the runners it refuses before it needs that
program only.

    broken_runner.py SOURCE_DIR
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

WALL_SECONDS = 120

# A runner that runs the start script and an empty program but fails on
# every other script, as a runner broken in some part of the engine does.
PARTLY = """#!/bin/sh
case $(basename "$1") in start.pas) echo start; exit 0 ;; esac
grep -q '^begin end\\.$' "$1" && exit 0
echo "broken in the middle" >&2
exit 3
"""
FAILING = "#!/bin/sh\necho 'broken at the start' >&2\nexit 3\n"


def main():
    root = os.path.abspath(sys.argv[1])
    scripts = os.path.join(root, "bench", "scripts")
    with tempfile.TemporaryDirectory(prefix="broken_runner_") as work:
        runners = {"missing": os.path.join(work, "no-such-runner")}
        for name, text in (("failing", FAILING), ("partly", PARTLY)):
            path = os.path.join(work, name + "-runner")
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU)
            runners[name] = path
        # (tool, command before and after the runner, environment, program the tool needs past its checks)
        tools = [
            ("compare-start", [], [], {"RUNS": "1", "ROUNDS": "1", "SCRIPTS": "queens"}, "perf"),
            ("compare-ir", [], [], {"BENCHES": "fib"}, "valgrind"),
            ("compare-lua", [], ["1", "1"], {"BENCHES": "loop", "VARIANTS": "0"}, "lua5.4"),
            ("compare-basic", [], ["1"], {}, None),
            ("append-scaling", [], ["1", "10", "20", "40"], {}, None),
            ("variants.py", ["--check"], [os.path.join(scripts, "heap.pas")], {}, None),
        ]
        failures = []
        for tool, before, after, env, needs in tools:
            for kind, runner in runners.items():
                what = "%s with a %s runner" % (tool, kind)
                if kind == "partly" and needs and not shutil.which(needs):
                    print("left out: %s (no %s)" % (what, needs))
                    continue
                command = [os.path.join(scripts, tool)] + before + [runner] + after
                if tool.endswith(".py"):
                    command = [sys.executable] + command
                try:
                    p = subprocess.run(command, env=dict(os.environ, **env), cwd=work, stdin=subprocess.DEVNULL,
                                       capture_output=True, timeout=WALL_SECONDS)
                except subprocess.TimeoutExpired:
                    failures.append(what)
                    print("FAILED: %s: not ended within %d s of wall time" % (what, WALL_SECONDS))
                    continue
                said = (p.stdout + p.stderr).decode("utf-8", "replace")
                if p.returncode == 0 or runner not in said:
                    failures.append(what)
                    print("FAILED: %s: exit status %d, %s\n%s" % (
                        what, p.returncode, "the runner named" if runner in said else "the runner not named",
                        said[-1500:]))
                else:
                    print("refused: %s (exit status %d)" % (what, p.returncode))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
