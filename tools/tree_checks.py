"""What the source-tree checkers share: their self-test, which runs the
check over small trees written to a temporary folder."""
import os
import sys
import tempfile


def self_test(cases, check):
    """Each case is (files: path -> text, expected problem fragments, further
    arguments of check). True when every case gives the problems expected,
    in order."""
    failures = 0
    for files, expected, *args in cases:
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            problems = check(root, *args)
        ok = len(problems) == len(expected) and all(e in p for e, p in zip(expected, problems))
        if not ok:
            failures += 1
            print(f"self-test failed for {sorted(files)}: {problems}", file=sys.stderr)
    return failures == 0
