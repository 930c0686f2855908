#!/usr/bin/env python3
"""Variants of benchmark programs, made mechanically, timed against their base.

For each Pascal program given, up to four variants are written:
  routine   the main block's hottest loop (the outermost loop with the
            deepest nest of loops) run inside a procedure that works on the
            global variables: its body moved there, the loop calling it,
            or, for a loop with no loop inside, the whole loop (a call per
            turn of a one-statement body would time the call alone)
  vararray  every declared array (array[N] or array[0..N], with or
            without "of Type") a Variant made with
            VarArrayCreate([0, N], 12); a declared array it leaves as it
            was fails the variant
  toglobal  the locals of every routine that cannot call itself (directly
            or through others) made globals, renamed after their routine
            (Routine_name, with a number added where a name of the program
            has that spelling already),
            declared before the first routine
  tolocal   the main block moved into a procedure, with the globals no
            routine uses as its locals
A variant that does not apply to a program (no declared array, no locals,
a loop body with Break, Continue or Exit to move) is left out. Each variant runs
alternately with its base program; the table gives the median CPU times
(user and system, pinned to one CPU where taskset is there) and the
variant's time over its base's, and notes a variant whose output differs.

A variant that fails, or prints something else than its base, is counted
as failed in the closing line, and the run fails (exit status 1). --check
runs each variant once and compares its output alone (no timing).

  usage: variants.py RUNNER [--runs N] [--keep DIR] [--check] PROGRAM.pas...
RUNNER is a command (quoted as one argument) that compiles and runs the
Pascal file given as its last argument.
"""
import argparse
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>\{[^}]*\}|\(\*.*?\*\)|//[^\n]*)
  | (?P<string>'(?:[^']|'')*')
  | (?P<number>\$[0-9A-Fa-f]+|\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)
  | (?P<name>[A-Za-z_#@][A-Za-z0-9_]*)
  | (?P<symbol>:=|<=|>=|<>|\.\.|.)
""", re.VERBOSE | re.DOTALL)


class Token:
    __slots__ = ("kind", "text")

    def __init__(self, kind, text):
        self.kind = kind
        self.text = text

    @property
    def word(self):
        return self.text.lower() if self.kind == "name" else None


def tokenize(text):
    return [Token(m.lastgroup, m.group()) for m in TOKEN.finditer(text)]


class Source:
    """A program's tokens and the positions of its significant ones."""

    def __init__(self, text):
        self.tokens = tokenize(text)
        self.sig = [i for i, t in enumerate(self.tokens) if t.kind not in ("space", "comment")]

    def word(self, k):
        return self.tokens[self.sig[k]].word if 0 <= k < len(self.sig) else None

    def text(self, k):
        return self.tokens[self.sig[k]].text if 0 <= k < len(self.sig) else None

    def span(self, a, b):
        """The text of significant tokens a to b (exclusive), spacing kept."""
        if a >= b:
            return ""
        return "".join(t.text for t in self.tokens[self.sig[a]:self.sig[b - 1] + 1])

    def before(self, k):
        """The text before significant token k."""
        return "".join(t.text for t in self.tokens[:self.sig[k]]) if k < len(self.sig) else self.whole()

    def after(self, k):
        """The text from significant token k on."""
        return "".join(t.text for t in self.tokens[self.sig[k]:]) if k < len(self.sig) else ""

    def whole(self):
        return "".join(t.text for t in self.tokens)


OPENERS = ("begin", "case", "try")


def block_end(s, k):
    """After the `end` matching the opener at k (begin, case, try)."""
    depth = 0
    while k < len(s.sig):
        w = s.word(k)
        if w in OPENERS:
            depth += 1
        elif w == "end":
            depth -= 1
            if depth == 0:
                return k + 1
        k += 1
    raise ValueError("unmatched " + s.text(k))


def skip_to(s, k, words):
    """The index of the first of words at bracket depth 0 from k."""
    depth = 0
    while k < len(s.sig):
        t = s.text(k)
        if t in ("(", "["):
            depth += 1
        elif t in (")", "]"):
            depth -= 1
        elif depth == 0 and (s.word(k) or t) in words:
            return k
        k += 1
    raise ValueError("missing " + "/".join(words))


def statement_end(s, k):
    """After the statement that starts at k (its `;` not included)."""
    w = s.word(k)
    if w in OPENERS:
        return block_end(s, k)
    if w == "if":
        k = statement_end(s, skip_to(s, k, ("then",)) + 1)
        if s.word(k) == "else":
            k = statement_end(s, k + 1)
        return k
    if w in ("for", "while", "with"):
        return statement_end(s, skip_to(s, k, ("do",)) + 1)
    if w == "repeat":
        depth = 0
        while True:
            if s.word(k) == "repeat":
                depth += 1
            elif s.word(k) == "until":
                depth -= 1
                if depth == 0:
                    break
            elif s.word(k) in OPENERS:
                k = block_end(s, k) - 1
            k += 1
        return expression_end(s, k + 1)
    return expression_end(s, k)


def expression_end(s, k):
    depth = 0
    while k < len(s.sig):
        t = s.text(k)
        if t in ("(", "["):
            depth += 1
        elif t in (")", "]"):
            depth -= 1
        elif depth == 0 and (t == ";" or s.word(k) in ("end", "else", "until")):
            return k
        k += 1
    return k


def statements(s, a, b):
    """The (start, end) of each statement from a to b."""
    out = []
    k = a
    while k < b:
        if s.text(k) == ";":
            k += 1
            continue
        e = statement_end(s, k)
        out.append((k, e))
        k = e
    return out


class Routine:
    def __init__(self):
        self.name = None
        self.start = self.header_end = self.var_start = self.var_end = self.body = self.end = None
        self.locals = []   # (names, type text)


class Program:
    """The top-level parts: global var sections, routines, the main block."""

    def __init__(self, text):
        self.s = s = Source(text)
        self.globals = []    # (var section start, end, [(names, type)])
        self.routines = []
        k = 0
        while k < len(s.sig):
            w = s.word(k)
            if w == "var":
                e, decls = self.var_section(k)
                self.globals.append((k, e, decls))
                k = e
            elif w in ("procedure", "function"):
                r = Routine()
                r.start = k
                r.name = s.text(k + 1)
                r.header_end = skip_to(s, k, (";",)) + 1
                k = r.header_end
                if s.word(k) == "forward":   # a declaration alone: the routine comes later
                    k = skip_to(s, k, (";",)) + 1
                    continue
                if s.word(k) == "var":
                    r.var_start = k
                    r.var_end, r.locals = self.var_section(k)
                    k = r.var_end
                r.body = k
                r.end = block_end(s, k)
                k = r.end + 1   # the routine's ";"
                self.routines.append(r)
            elif w == "begin":
                self.main = k
                self.main_end = block_end(s, k)
                break
            else:
                k += 1

    def var_section(self, k):
        s = self.s
        k += 1
        decls = []
        while s.word(k) not in ("begin", "procedure", "function", "var", None):
            colon = skip_to(s, k, (":",))
            names = [s.text(j) for j in range(k, colon) if s.text(j) != ","]
            semi = skip_to(s, colon, (";",))
            decls.append((names, s.span(colon + 1, semi)))
            k = semi + 1
        return k, decls


def loop_depth(s, a, b):
    """The deepest nest of loops among the statements from a to b."""
    best = 0
    for x, y in statements(s, a, b):
        best = max(best, statement_loops(s, x, y))
    return best


def statement_loops(s, a, b):
    w = s.word(a)
    if w in ("for", "while"):
        body = skip_to(s, a, ("do",)) + 1
        return 1 + statement_loops(s, body, b)
    if w == "repeat":
        until = b - 1
        while s.word(until) != "until":
            until -= 1
        return 1 + loop_depth(s, a + 1, until)
    inner = 0
    for k in range(a + 1, b):
        if s.word(k) in ("for", "while", "repeat"):
            inner = max(inner, statement_loops(s, k, statement_end(s, k)))
    return inner


def loop_body(s, a, b):
    """The statements of a loop's body (start, end), without begin ... end."""
    if s.word(a) == "repeat":
        until = b - 1
        while s.word(until) != "until":
            until -= 1
        return a + 1, until
    body = skip_to(s, a, ("do",)) + 1
    if s.word(body) == "begin" and block_end(s, body) == b:
        return body + 1, b - 1
    return body, b


def leaves_loop(s, a, b):
    """Whether the body has an Exit, or a Break or Continue of its own loop."""
    k = a
    while k < b:
        w = s.word(k)
        if w == "exit":
            return True
        if w in ("break", "continue"):
            return True
        if w in ("for", "while", "repeat"):
            e = statement_end(s, k)
            inner_a, inner_b = loop_body(s, k, e)
            if any(s.word(j) == "exit" for j in range(inner_a, inner_b)):
                return True
            k = e
            continue
        k += 1
    return False


def routine_variant(p):
    s = p.s
    loops = [(x, y) for x, y in statements(s, p.main + 1, p.main_end - 1) if s.word(x) in ("for", "while", "repeat")]
    if not loops:
        return None
    depth = {xy: statement_loops(s, *xy) for xy in loops}
    deepest = max(depth.values())
    x, y = [xy for xy in loops if depth[xy] == deepest][-1]
    a, b = loop_body(s, x, y)
    if deepest == 1:
        a, b = x, y   # a single loop moves whole: its body alone is a call per turn
    elif leaves_loop(s, a, b):
        return None
    body = s.span(a, b).strip()
    call = "HotLoop" + (";" if body.endswith(";") else "")
    proc = "procedure HotLoop;\nbegin\n  " + body + "\nend;\n\n"
    edits = [(p.main, p.main, proc), (a, b, call)]
    # (No routine may follow a var section that follows a routine: such
    # sections move before the first routine.)
    if p.routines:
        first = p.routines[0].start
        for start, end, _ in p.globals:
            if start > first:
                edits += [(first, first, s.span(start, end) + "\n\n"), (start, end, "")]
    return apply(s, edits)


ARRAY = re.compile(r"^\s*array\s*\[\s*(?:(\d+)\s*\.\.\s*)?(\d+)\s*\]\s*(?:of\s+[A-Za-z_]\w*\s*)?$", re.IGNORECASE)


def declared_arrays(p):
    """The names of the variables the program declares as arrays."""
    out = []
    for _, _, decls in p.globals:
        out += [n for names, t in decls if re.match(r"\s*array\b", t, re.IGNORECASE) for n in names]
    for r in p.routines:
        out += [n for names, t in r.locals if re.match(r"\s*array\b", t, re.IGNORECASE) for n in names]
    return out


def vararray_variant(p):
    s = p.s
    edits = []   # (start, end, replacement) over significant indexes
    inits = {}   # block start -> statements

    def section(start, end, decls, block):
        pieces = []
        found = []
        for names, type_text in decls:
            m = ARRAY.match(type_text)
            if m:
                low = m.group(1) or "0"
                pieces.append(", ".join(names) + ": Variant;")
                found += ["%s := VarArrayCreate([%s, %s], 12);" % (n, low, m.group(2)) for n in names]
            else:
                pieces.append(", ".join(names) + ": " + type_text.strip() + ";")
        if found:
            edits.append((start, end, "var " + "\n    ".join(pieces) + "\n"))
            inits.setdefault(block, []).extend(found)

    for start, end, decls in p.globals:
        section(start, end, decls, p.main)
    for r in p.routines:
        if r.locals:
            section(r.var_start, r.var_end, r.locals, r.body)
    if not inits:
        return None
    for block, lines in inits.items():
        edits.append((block, block + 1, "begin\n  " + "\n  ".join(lines)))
    return apply(s, edits)


def apply(s, edits):
    """The program with edits (a, b, text): significant tokens a to b
    (exclusive) replaced by text, the spacing before a kept; a == b inserts
    text before token a."""
    out = []
    raw = 0
    for a, b, text in sorted(edits, key=lambda e: (e[0], e[1])):
        start = s.sig[a] if a < len(s.sig) else len(s.tokens)
        out.append("".join(t.text for t in s.tokens[raw:start]))
        out.append(text)
        raw = max(raw, start, s.sig[b - 1] + 1 if b > a else start)
    out.append("".join(t.text for t in s.tokens[raw:]))
    return "".join(out)


def recursive_routines(p):
    """The names of the routines that can call themselves, directly or
    through other routines."""
    s = p.s
    by_name = {r.name.lower(): r for r in p.routines}
    calls = {name: {s.word(k) for k in range(r.body, r.end)} & by_name.keys() for name, r in by_name.items()}
    out = set()
    for name in by_name:
        seen, todo = set(), list(calls[name])
        while todo:
            c = todo.pop()
            if c == name:
                out.add(name)
                break
            if c not in seen:
                seen.add(c)
                todo.extend(calls[c])
    return out


def toglobal_variant(p):
    s = p.s
    edits = []
    moved = []
    recursive = recursive_routines(p)
    # A new name is none the program has (a global may already be named
    # Routine_local) nor one given before.
    taken = {t.word for t in s.tokens if t.word}

    def unused(name):
        new, n = name, 1
        while new.lower() in taken:
            n += 1
            new = "%s%d" % (name, n)
        taken.add(new.lower())
        return new

    for r in p.routines:
        if not r.locals or r.name.lower() in recursive:
            continue
        names = {n.lower(): unused(r.name + "_" + n) for decl in r.locals for n in decl[0]}
        moved.append("var " + "\n    ".join(", ".join(names[n.lower()] for n in ns) + ": " + t.strip() + ";"
                                            for ns, t in r.locals) + "\n\n")
        edits.append((r.var_start, r.var_end, ""))
        for k in range(r.body, r.end):
            if s.word(k) in names and s.text(k - 1) != ".":
                edits.append((k, k + 1, names[s.word(k)]))
    if not moved:
        return None
    # All of them before the first routine: a var section may not stand
    # between two routines. (An insertion sorts before a removal that
    # starts at the same token.)
    first = p.routines[0].start
    edits.append((first, first, "".join(moved)))
    return apply(s, edits)


def tolocal_variant(p):
    s = p.s
    used = set()
    for r in p.routines:
        used.update(s.word(k) for k in range(r.header_end, r.end) if s.word(k))
    keep, move = [], []
    for _, _, decls in p.globals:
        for names, type_text in decls:
            stay = [n for n in names if n.lower() in used]
            go = [n for n in names if n.lower() not in used]
            if stay:
                keep.append(", ".join(stay) + ": " + type_text.strip() + ";")
            if go:
                move.append(", ".join(go) + ": " + type_text.strip() + ";")
    if not move:
        return None
    # The kept globals go where the first of them stood, or before the first
    # routine when that comes earlier: the main block becomes a routine, and
    # no routine may follow a var section that follows a routine.
    edits = [(start, end, "") for start, end, _ in p.globals]
    if keep:
        at = min([p.globals[0][0]] + [r.start for r in p.routines[:1]])
        edits.insert(0, (at, at, "var " + "\n    ".join(keep) + "\n\n"))
    body = "".join(t.text for t in s.tokens[s.sig[p.main] + 1:s.sig[p.main_end - 1]]).rstrip()
    main = ("procedure MainBlock;\nvar " + "\n    ".join(move) + "\nbegin" + body + "\nend;\n\nbegin\n  MainBlock;\nend")
    edits.append((p.main, p.main_end, main))
    return apply(s, edits)


MAKERS = (("routine", routine_variant), ("vararray", vararray_variant), ("toglobal", toglobal_variant),
          ("tolocal", tolocal_variant))


def variants_of(text):
    """The variants of a program: (name, text, what is wrong with it or
    None)."""
    p = Program(text)
    out = []
    for name, make in MAKERS:
        v = make(p)
        if v is None and name == "vararray" and declared_arrays(p):
            v = text   # (arrays of a form it does not take: the check below fails it)
        if v is not None:
            problem = None
            if name == "vararray":
                left = declared_arrays(Program(v))
                if left:
                    problem = "declared arrays left as they were: " + ", ".join(left)
            out.append((name, v, problem))
    return out


def cpu_ms(cmd, pin):
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.dup2(fd, 2)
        try:
            os.execvp((pin + cmd)[0], pin + cmd)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    return (usage.ru_utime + usage.ru_stime) * 1000 if status == 0 else None


def output_of(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    return (r.stdout + r.stderr).strip().splitlines()[-1:] if r.returncode == 0 else ["FAIL"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("runner")
    ap.add_argument("programs", nargs="+")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--keep", help="write the variants into this folder")
    ap.add_argument("--check", action="store_true",
                    help="only run each variant once and compare its output with its base's")
    args = ap.parse_args()
    runner = shlex.split(args.runner)
    if not runner or not shutil.which(runner[0]):
        sys.exit("variants.py: the runner %s cannot be run: no such program (or not executable)" % args.runner)
    if args.check:
        args.runs = 0
    pin = []
    if subprocess.run(["sh", "-c", "command -v taskset"], capture_output=True).returncode == 0:
        pin = ["taskset", "-c", os.environ.get("BENCH_CPU", str(os.cpu_count() - 1))]
    scratch = None if args.keep else tempfile.TemporaryDirectory(prefix="variants")
    work = args.keep or scratch.name
    os.makedirs(work, exist_ok=True)
    if args.check:
        print("%-13s %-9s %s" % ("program", "variant", "output"))
    else:
        print("%-12s %-9s %10s %10s %12s" % ("program", "variant", "base_ms", "variant_ms", "variant/base"))
    results = []   # (program and variant, time over the base's or None, failed)
    for path in args.programs:
        base = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8") as f:
            text = f.read()
        files = []
        problems = {}
        for name, v, problem in variants_of(text):
            out = os.path.join(work, "%s_%s.pas" % (base, name))
            with open(out, "w", encoding="utf-8") as f:
                f.write(v)
            files.append((name, out))
            problems[name] = problem
        if not files:
            continue
        want = output_of(runner + [path])
        if want == ["FAIL"]:
            # (A runner that fails on the base compares nothing.)
            results.append((base, None, True))
            print("%-12s FAILED: the runner %s failed on %s" % (base, args.runner, path))
            continue
        times = {path: []}
        for _, f in files:
            times[f] = []
        for _ in range(args.runs):
            for f in [path] + [f for _, f in files]:
                times[f].append(cpu_ms(runner + [f], pin))
        def med(f):
            if args.check:
                return 0
            good = [t for t in times[f] if t is not None]
            return statistics.median(good) if len(good) == len(times[f]) else None
        bm = med(path)
        for name, f in files:
            vm = med(f)
            note = ""
            got = output_of(runner + [f])
            if got != want:
                note = "  output differs: %s, base %s" % (got, want)
            if problems[name]:
                note += "  " + problems[name]
            if args.check:
                results.append(("%s %s" % (base, name), None, bool(note)))
                print("%-13s %-9s %s%s" % (base, name, "differs" if note else "agrees", note))
                continue
            if bm is None or vm is None:
                results.append(("%s %s" % (base, name), None, True))
                print("%-12s %-9s %10s %10s %12s%s" % (base, name, "FAIL" if bm is None else "%.0f" % bm,
                                                      "FAIL" if vm is None else "%.0f" % vm, "", note))
                continue
            r = vm / max(bm, 1)
            results.append(("%s %s" % (base, name), r, bool(note)))
            print("%-12s %-9s %10.0f %10.0f %12.2f%s" % (base, name, bm, vm, r, note))
        sys.stdout.flush()
    # A variant that fails, or prints something else than its base, counts
    # as failed (not as at or under 2x) and fails the run.
    failed = [what for what, _, bad in results if bad]
    ratios = [r for _, r, _ in results if r is not None]
    if args.check:
        print("variants: %d, agreeing with their base: %d" % (len(results), len(results) - len(failed)))
    elif results:
        print("variants: %d, at or under 2x their base: %d, failed: %d, the highest %.2f" %
              (len(results), sum(1 for _, r, bad in results if not bad and r <= 2), len(failed),
               max(ratios) if ratios else 0))
    if failed:
        print("failed: " + ", ".join(failed))
        sys.exit(1)


if __name__ == "__main__":
    main()
