#!/usr/bin/env python3
"""Checks that no QTest check macro is used in the GoogleTest tests.

Outside a QTest run a failing QTest check (QVERIFY, QCOMPARE, QTRY_...,
QFAIL, QEXPECT_FAIL, QSKIP, ...) only returns from the function it is in:
the GoogleTest test goes on and passes. A test waits with a loop that
processes events and asserts with GoogleTest instead (tests/common/event_wait.h).
QTest's functions (QTest::keyClick, QTest::qWaitForWindowExposed, ...) are
fine. Every source under the tests folder is a GoogleTest source.

  usage: check_test_checks.py TESTS_DIR      checks the tests' sources
         check_test_checks.py --self-test    checks the checker
"""
import os
import re
import sys

import tree_checks

MACRO = re.compile(
    r"(?<![\w:])(QVERIFY\w*|QCOMPARE\w*|QTRY_\w+|QFAIL|QEXPECT_FAIL|QSKIP|QFETCH\w*|QTEST|QWARN|QBENCHMARK\w*|QFINDTESTDATA)\s*\(")
LINE_COMMENT = re.compile(r"//.*$")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def uses_in(text):
    """(line number, macro) of each QTest check macro in a C++ source."""
    found = []
    in_block = False
    for number, line in enumerate(text.splitlines(), 1):
        code = ""
        rest = line
        while rest:
            if in_block:
                end = rest.find("*/")
                if end < 0:
                    rest = ""
                    break
                rest = rest[end + 2:]
                in_block = False
            else:
                start = rest.find("/*")
                if start < 0:
                    code += rest
                    break
                code += rest[:start]
                rest = rest[start + 2:]
                in_block = True
        code = LINE_COMMENT.sub("", STRING.sub('""', code))
        for m in MACRO.finditer(code):
            found.append((number, m.group(1)))
    return found


def check(tests_dir):
    problems = []
    for base, dirs, files in os.walk(tests_dir):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.join(base, name)
            rel = os.path.relpath(path, tests_dir).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for number, macro in uses_in(text):
                problems.append(f"{rel}:{number}: {macro} in a GoogleTest source never fails the test;"
                                " wait with waitFor and assert with GoogleTest")
    return problems


def self_test():
    cases = [
        # (files: path -> text, expected problem fragments)
        ({"a/x_test.cpp": "TEST(A, B) { QTRY_VERIFY(ok); }\n"}, ["x_test.cpp:1: QTRY_VERIFY"]),
        ({"a/x_test.cpp": "  QTRY_COMPARE_WITH_TIMEOUT(n, 1, 100);\n"}, ["QTRY_COMPARE_WITH_TIMEOUT"]),
        ({"x.h": "\n\nQVERIFY (ok);\n"}, ["x.h:3: QVERIFY"]),
        ({"x.cpp": "QCOMPARE(a, b);\nQFAIL(\"no\");\nQEXPECT_FAIL(\"\", \"x\", Continue);\n"},
         ["QCOMPARE", "QFAIL", "QEXPECT_FAIL"]),
        ({"x.cpp": "QVERIFY2(ok, \"why\");\n"}, ["QVERIFY2"]),
        ({"x.cpp": "QTest::keyClick(w, Qt::Key_A);\nEXPECT_TRUE(QTest::qWaitForWindowExposed(&w));\n"}, []),
        ({"x.cpp": "// QVERIFY(x) was here\n/* QCOMPARE(a, b)\n QTRY_VERIFY(c) */ int i;\n"}, []),
        ({"x.cpp": "const char* t = \"QVERIFY(x)\";\n"}, []),
        ({"x.cpp": "bool MYQVERIFY(int); int QCOMPAREx;\n"}, []),
        ({"x.txt": "QVERIFY(x)\n"}, []),
    ]
    return tree_checks.self_test(cases, check)


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
