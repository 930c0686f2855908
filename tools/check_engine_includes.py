#!/usr/bin/env python3
"""Checks that the includes of src/engine point down its floors.

The floors (named in src/engine/README.md), from the bottom: a file may
include headers of its own floor and of the floors below, never of a floor
above. The includes that still point up are listed in KNOWN_UPWARD; the
list may only shrink: a new upward include fails, and so does an entry
whose include is gone (remove it from the list).

  usage: check_engine_includes.py ENGINE_DIR      checks the engine's sources
         check_engine_includes.py --self-test     checks the checker
"""
import os
import re
import sys

import tree_checks

FLOORS = [
    ("names", "errors", "block_store", "vm/instructions.h"),
    ("values",),
    # Host routines read their arguments from the machine, and the machine
    # calls them through the registry: one floor.
    ("host", "vm"),
    ("compiler",),
    ("scripter",),
    ("code", "debug", "frontend"),
    ("pascal", "basic", "languages"),
    ("forms",),
]

# Includes that still point up: (including file, included header), both
# relative to the engine folder.
# (None are left; an include that points up fails.)
KNOWN_UPWARD = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([^"]+)"')


def floor_of(rel):
    """The floor of a file relative to the engine folder; None outside them."""
    for i, names in enumerate(FLOORS):
        if rel in names:
            return i
    first = rel.split("/")[0] if "/" in rel else rel.split(".")[0]
    for i, names in enumerate(FLOORS):
        if first in names:
            return i
    return None


def check(engine_dir, known):
    """Upward includes not in known, and entries of known that no longer exist."""
    found = set()
    problems = []
    for base, _, files in os.walk(engine_dir):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(base, name)
            rel = os.path.relpath(path, engine_dir).replace(os.sep, "/")
            mine = floor_of(rel)
            if mine is None:
                problems.append(f"{rel}: on no floor (name it in the floors)")
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    theirs = floor_of(target)
                    if theirs is None:
                        problems.append(f"{rel}:{number}: includes {target}, on no floor")
                    elif theirs > mine:
                        found.add((rel, target))
                        if (rel, target) not in known:
                            problems.append(f"{rel}:{number}: includes {target}, a floor above")
    for rel, target in sorted(known - found):
        problems.append(f"listed upward include is gone: ({rel}, {target}); remove it from the list")
    return problems


def self_test():
    cases = [
        # (files: path -> text, expected problem fragments, known)
        ({"vm/a.cpp": '#include "engine/host/b.h"\n', "host/b.h": ""}, [], set()),
        ({"vm/a.cpp": '#include "engine/scripter.h"\n', "scripter.h": ""}, ["a floor above"], set()),
        ({"host/r.cpp": '#include "engine/debug/w.h"\n', "debug/w.h": ""}, ["a floor above"], set()),
        ({"values.cpp": '#include "engine/vm/instructions.h"\n', "vm/instructions.h": ""}, [], set()),
        ({"host/a.cpp": '#include "engine/vm/machine.h"\n', "vm/machine.h": ""}, [], set()),
        ({"vm/a.cpp": '#include "engine/compiler/s.h"\n', "compiler/s.h": ""}, ["a floor above"], set()),
        ({"vm/a.cpp": '#include "engine/compiler/s.h"\n', "compiler/s.h": ""}, [], {("vm/a.cpp", "compiler/s.h")}),
        ({"vm/a.cpp": "", "compiler/s.h": ""}, ["is gone"], {("vm/a.cpp", "compiler/s.h")}),
        ({"newfloor/x.cpp": ""}, ["on no floor"], set()),
    ]
    return tree_checks.self_test(cases, check)


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(argv[1], KNOWN_UPWARD)
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
