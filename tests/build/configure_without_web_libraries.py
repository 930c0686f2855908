#!/usr/bin/env python3
"""Configures a copy of the source tree that has no web libraries (no
node_modules) and checks that the configure step itself fails, naming what
to do, instead of a configure that succeeds and a build that fails after
minutes of compiling.

  configure_without_web_libraries.py SOURCE_DIR GENERATOR [CMAKE]
"""
import os
import subprocess
import sys
import tempfile


def main():
    source, generator = sys.argv[1], sys.argv[2]
    cmake = sys.argv[3] if len(sys.argv) > 3 else "cmake"
    with tempfile.TemporaryDirectory() as tmp:
        # The tree's entries, linked, except the web libraries and builds.
        copy = os.path.join(tmp, "src")
        os.mkdir(copy)
        for name in os.listdir(source):
            if name == "node_modules" or name.startswith("build") or name.startswith("."):
                continue
            os.symlink(os.path.join(source, name), os.path.join(copy, name))
        build = os.path.join(tmp, "build")
        try:
            run = subprocess.run([cmake, "-S", copy, "-B", build, "-G", generator],
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=60)
        except subprocess.TimeoutExpired:
            print("FAIL: the configure did not end within a minute")
            return 1
        out = run.stdout + run.stderr
        failures = []
        if run.returncode == 0:
            failures.append("the configure succeeded without the web libraries")
        if "web libraries are not installed" not in out or "tools/setup.sh" not in out:
            failures.append("the configure did not say what is missing and what to run")
        if os.path.exists(os.path.join(build, "build.ninja")) or os.path.exists(os.path.join(build, "Makefile")):
            failures.append("a build system was generated")
        for f in failures:
            print("FAIL:", f)
        if failures:
            print(out[-3000:])
            return 1
        print("configure without the web libraries: stopped with its hint")
        return 0


if __name__ == "__main__":
    sys.exit(main())
