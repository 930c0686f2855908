#!/usr/bin/env python3
"""Random loops over every kind of array element, run with the machine's
fast paths and on the plain records alone (see both_ways.py): the two runs
must print the same, byte for byte.

Each generated script holds a few cases, at top level and inside routines
(on locals, globals and var parameters): arrays of each kind VarArrayCreate
makes (2, 3, 4, 5, 6, 7, 8, 11, 12, 16, 17, 18, 19, 20, 21, 256, 258) and
declared arrays, of one, two and three dimensions (bounds from 0, or from
below it), read and written at loops' counters, constants and an index of
another kind (an Integer, a Double, a text), filled with values at the edges
of each kind (Smallint, Byte, Int64, Currency and Single ranges, 15- and
16-digit decimals, texts of digits and of decimals, Booleans); then loops
whose bodies read and write elements and variables with + - * / div mod,
the comparisons, and, or, xor, shl, shr and not, with stores that start on
a later turn, calls that keep a loop from the registers (its other
statements then run as regions entered on every turn; called on some
turns only, the others run in registers, entered again after each call),
some giving a variable another kind through a var parameter, arrays shared by assignment before and inside the loop,
nested loops, while and repeat loops and case statements, conditions
joined with and / or (chains of three, in if, while and until, kept as
values), elements given a whole number, read as a number, given a
decimal and read again, and variables given texts of digits from elements
and kept across the loop (compared with elements, used in arithmetic),
elements swapped through a variable (texts of digits and names moved as
they stand), and arrays held by elements and variables moved whole
(swapped, shared then changed through one holder, stored into an element
of their own array, nested, overwritten by texts);
arrays of words (texts of any units beside numbers, texts of digits and,
in Variant arrays, Empty and Null) compared with each other and with a key
variable, and elements moved into elements (shifts up and down within one
array, copies between arrays of any kinds, after a search of the key);
appends (stores into the text they start from, joined with two to four
pieces: texts, characters, IntToStr, Copy, elements and variables of any
kind, pieces that fail), into variables, var parameters and elements of
every kind, the target given a text first at times;
each case in a try ... except that prints the error, and every variable
and element printed at its end with its kind; some cases also call
TryDepth (try blocks nested in a recursion, Exit from a try-finally inside
a loop, an error raised deep down) and compare elements of any two arrays
through Marks' parameters (texts of every kind beside each other and
beside numbers); some run a backtracking search on an array of theirs
(through a var parameter): a recursive routine whose for loop tests the
element, a Boolean array's and the counter, and sets them around the call
of itself (its result summed, compared, or ending the loop or the
routine), restoring them after it.

Most scripts also hold blocks at the edges of the kinds, so that every
run of a minute meets each of them: Integer results past 2^31 / 10^4
(214,748) stored into Currency elements (results of + - * div mod and or
xor shl, in loops and as they stand); Int64 elements past 2^53, where a
Double no longer holds every whole number (sums, products, div and mod
and comparisons with their neighbours); Doubles at and past 2^63 (and
past it in a Currency's scale) rounded for whole and Currency elements,
div, mod and and; and elements never written: arrays of each kind made
where a large or a small array of the same size, every element written,
was just let go of, whose elements the script itself checks for zero (a
line starting "FAULT:" is a finding however both runs agree).
Texts' characters, too, compared with each other, with constants of one
unit and of more, with numbers and past the texts' ends, and joined.

A script whose two runs differ, or whose run ends by a signal or a bound,
is a finding: it is reduced (cases, then statements, dropped while it
still fails the same way), saved, and the exit status is 1.

    fuzz_fast_paths.py --runner build/bin/scriptrun [--seed N] [--cases N]
                       [--seconds S] [--jobs N] [--save DIR] [--show]
    fuzz_fast_paths.py --runner build/bin/scriptrun --reduce FINDING.pas

The same seed gives the same scripts in the same order; --show prints the
scripts of --seed (--cases of them) without running them.
"""
import argparse
import concurrent.futures
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import both_ways  # noqa: E402

# VarArrayCreate's element kinds: 0 stands for a declared array (of variants).
KINDS = [0, 2, 3, 4, 5, 6, 7, 8, 11, 12, 16, 17, 18, 19, 20, 21, 256, 258]

INTEGERS = ["0", "1", "-1", "2", "3", "7", "-5", "10", "100", "127", "-128", "255", "256", "-129",
            "32767", "-32768", "32768", "-32769", "65535", "65536", "2147483647", "-2147483648",
            "2147483648", "-2147483649", "4294967295", "4294967296", "1000000007",
            "922337203685477", "922337203685478", "-922337203685477", "-922337203685478",
            "999999999999999", "1000000000000000", "9007199254740993", "549755813888", "-549755813889",
            "137438953472",
            "9223372036854775807", "-9223372036854775807", "(-9223372036854775807 - 1)"]
DECIMALS = ["0.5", "-2.5", "1.1", "0.1", "3.75", "-0.0", "1e15", "1.5e15", "123456789012.345",
            "9999999999999.999", "99999999999999.99", "922337203685477.5807", "-922337203685477.5808",
            "922337203685477.58", "3.4e38", "3.5e38", "-3.4028235e38", "1e39", "1.17549435e-38",
            "1e-40", "9.2233720368547758e18", "1e308", "2.5e-5", "0.30000000000000004",
            "4503599627370496.5", "1234567.891"]
TEXTS = ["'12'", "'-7'", "'0'", "'3.5'", "'-0.25'", "'9999999999999.999'", "'123456789012.345'",
         "'99999999999999.99'", "'1234567890123456'", "'12345678901234567'", "''", "'abc'", "' 5'",
         "'1e3'", "'+4'", "'007'", "'2147483648'", "'-9223372036854775808'", "'0.1'", "'1,5'",
         "'922337203685477.5807'", "'56'", "'5'", "'6'"]
OTHERS = ["True", "False"]
# Numbers at the edges of + - * / on Integer, Int64 and Double (and a Boolean).
NUMBER_EDGES = ["0", "1", "-1", "3", "46341", "-46341", "65536", "2147483647", "-2147483648", "2147483648",
                "3037000500", "-3037000500", "4294967296", "9223372036854775807", "(-9223372036854775807 - 1)",
                "0.0", "-0.0", "0.5", "-2.5", "3.0", "1e308", "-1e308", "1.7976931348623157e308", "4.9e-324",
                "1e-300", "9.2233720368547758e18", "True"]

ARITH = ["+", "-", "*", "/", "div", "mod"]
COMPARE = ["=", "<>", "<", ">", "<=", ">="]
BITWISE = ["and", "or", "xor", "shl", "shr"]


class Case:
    """One case: its declarations and its statements (a list of blocks of
    lines that reduction may drop), in a routine or at top level."""

    def __init__(self, name, where):
        self.name = name
        self.where = where            # "routine", "top", "varparam"
        self.setup = []               # lines that make the arrays and variables
        self.body = []                # blocks (lists of lines)
        self.arrays = []              # (name, dims, size)
        self.scalars = []
        self.texts = False            # an array of texts of digits
        self.words = False            # an array of words (texts of any units) and a key w
        self.extra = []               # variables of the blocks at the kinds' edges
        self.routines = []            # lines of the routines its blocks call (searches)


# Values most loops run on without an error, by the kind of the array they
# go into (0: any).
TAME_WHOLE = ["0", "1", "2", "3", "5", "7", "-4", "10", "12", "42", "100", "-100", "1000"]
TAME_REAL = ["0.5", "2.25", "-1.5", "3.125", "10.75", "0.1", "1.1"]
TAME_TEXT = ["'12'", "'7'", "'-3'", "'3.5'", "'0.25'", "'56'", "'100'"]
# Texts that read as no number (names), moved about by swaps.
WORDS = ["'ab'", "''", "'n12'", "'Zz'", "'7a'", "'a b'"]


class Generator:
    def __init__(self, rng):
        self.rng = rng
        # How often a value is one at an edge of its kind (else a tame one).
        self.edges = rng.choice([0.02, 0.1, 0.25, 0.5])
        # Loops whose bodies hold variables, elements and whole constants
        # alone (and the operators on them): the machine runs such loops in
        # registers; others (a decimal or a text constant, /) as fused records.
        self.registers = rng.random() < 0.6
        # Arrays of texts and of variants also hold names (texts that read
        # as no number), which swaps move about.
        self.words = rng.random() < 0.4
        # How often a statement is an append (a store into the text it
        # starts from, joined with pieces).
        self.appends = rng.choice([0.02, 0.08, 0.2])

    def value(self, kind=0):
        if self.rng.random() < self.edges:
            r = self.rng.random()
            if r < 0.45:
                return self.rng.choice(INTEGERS)
            if r < 0.7:
                return self.rng.choice(DECIMALS)
            if r < 0.93:
                return self.rng.choice(TEXTS)
            return self.rng.choice(OTHERS)
        if kind in (8, 256, 258):
            choices = TAME_TEXT * 2 + TAME_WHOLE + TAME_REAL + (WORDS if self.words else [])
        elif kind in (4, 5, 6, 7):
            choices = TAME_REAL * 2 + TAME_WHOLE
        elif kind == 11:
            choices = OTHERS + ["0", "1"]
        elif kind in (17, 18, 19, 21):
            choices = [w for w in TAME_WHOLE if not w.startswith("-")]
        elif kind:
            choices = TAME_WHOLE
        else:
            choices = TAME_WHOLE * 2 + TAME_REAL + TAME_TEXT + (WORDS if self.words else [])
        return self.rng.choice(choices)

    def small(self):
        if self.rng.random() > self.edges:
            return self.rng.choice(["0", "1", "2", "3", "5", "7", "-1", "10", "100"])
        if self.registers:
            return self.rng.choice(["255", "256", "32767", "-32768", "65535", "2147483647", "-2147483648",
                                    "2147483648", "922337203685477", "9223372036854775807", "549755813888"])
        return self.rng.choice(["255", "32767", "65535", "2147483647", "-2147483648", "0.5", "'12'"])

    # --- expressions ---------------------------------------------------------------
    def index(self, c, arr, loopvars):
        size = arr[2]
        r = self.rng.random()
        if loopvars and r < 0.6:
            v = self.rng.choice(loopvars)
            if self.rng.random() < 0.06:
                return "%s %s 1" % (v, self.rng.choice(["+", "-"]))
            return v
        if r < 0.93:
            return str(self.rng.randrange(size + 1))
        low = c.lows.get(arr[0], 0)
        if r < 0.97:
            # An index of another kind (an Integer, a Double, a text), or
            # one at or below 0 inside bounds that start below it.
            return self.rng.choice(["ix", str(self.rng.randrange(low, 1))] if low < 0 else ["ix"])
        return self.rng.choice([str(size + 1), str(low - 1)])   # out of its bounds: an error both ways

    def element(self, c, loopvars, arr=None):
        arr = arr or self.rng.choice(c.arrays)
        return "%s[%s]" % (arr[0], ", ".join(self.index(c, arr, loopvars) for _ in range(arr[1])))

    def operand(self, c, loopvars):
        r = self.rng.random()
        if r < 0.35 and c.arrays:
            return self.element(c, loopvars)
        if r < 0.65:
            return self.rng.choice(c.scalars + loopvars)
        if r < 0.9 or self.registers:
            return self.small()
        return self.value()

    def expr(self, c, loopvars, depth=0):
        r = self.rng.random()
        if depth >= 2 or r < 0.3:
            return self.operand(c, loopvars)
        if r < 0.82:
            op = self.rng.choice(ARITH + ["+", "-", "*"])
            if op == "/" and self.registers and self.rng.random() < 0.8:
                op = "div"
        elif r < 0.88:
            op = self.rng.choice(BITWISE)
        else:
            return "(%s %s %s)" % (self.expr(c, loopvars, depth + 1), self.rng.choice(COMPARE),
                                   self.expr(c, loopvars, depth + 1))
        return "(%s %s %s)" % (self.expr(c, loopvars, depth + 1), op, self.expr(c, loopvars, depth + 1))

    def condition(self, c, loopvars):
        r = self.rng.random()
        if c.words and r < 0.25:
            # an element against the key or another element (texts as texts)
            e = self.element(c, loopvars, self.rng.choice(c.wordarrays) if self.rng.random() < 0.8 else None)
            other = "w" if self.rng.random() < 0.6 else self.element(c, loopvars)
            if self.rng.random() < 0.5:
                e, other = other, e
            return "%s %s %s" % (e, self.rng.choice(COMPARE), other)
        if r < 0.7:
            return "%s %s %s" % (self.expr(c, loopvars, 1), self.rng.choice(COMPARE), self.expr(c, loopvars, 1))
        if r < 0.85 and loopvars:
            return "%s %s %s" % (self.rng.choice(loopvars), self.rng.choice([">=", ">", "<", "="]),
                                 self.rng.randrange(12))
        if self.rng.random() < 0.3:
            # a chain of three (and, or, or both: and binds first)
            return "(%s) %s (%s) %s (%s)" % (self.condition(c, loopvars), self.rng.choice(["and", "or"]),
                                             self.condition(c, loopvars), self.rng.choice(["and", "or"]),
                                             self.condition(c, loopvars))
        return "(%s) %s (%s)" % (self.condition(c, loopvars), self.rng.choice(["and", "or"]),
                                 self.condition(c, loopvars))

    def target(self, c, loopvars):
        if c.arrays and self.rng.random() < 0.55:
            return self.element(c, loopvars)
        return self.rng.choice(c.scalars)

    # --- statements -----------------------------------------------------------------
    def kept_text(self, c, loopvars, pad):
        """A variable given elements (texts of digits in an array of texts)
        and kept across the loop: compared with elements (as texts, two
        texts), used in arithmetic as its number or joined with a text."""
        x = self.rng.choice(c.scalars)
        texts = [a for a in c.arrays if c.kinds[a[0]] in (8, 256, 258)]
        pick = lambda: self.element(c, loopvars, self.rng.choice(texts) if texts and self.rng.random() < 0.8 else None)
        e = pick()
        cmp = self.rng.choice(COMPARE)
        r = self.rng.random()
        if r < 0.4:
            cond = "%s %s %s" % (e, cmp, x) if self.rng.random() < 0.5 else "%s %s %s" % (x, cmp, e)
            return [pad + "if %s then %s := %s;" % (cond, x, pick()),
                    pad + "%s := %s %s %s %s %s;" % (self.rng.choice(c.scalars), self.rng.choice(c.scalars),
                                                     self.rng.choice(["+", "-"]), x,
                                                     self.rng.choice(["+", "-", "*"]), pick())]
        if r < 0.7:
            return [pad + "%s := %s;" % (x, e),
                    pad + "%s := %s %s %s;" % (self.rng.choice(c.scalars), x, self.rng.choice(ARITH + ["+", "-"]),
                                               self.operand(c, loopvars))]
        return [pad + "if %s %s %s then" % (x, cmp, self.operand(c, loopvars)),
                pad + "  %s := %s" % (x, e),
                pad + "else",
                pad + "  %s := %s;" % (self.target(c, loopvars), x)]

    def swap(self, c, loopvars, pad):
        """Two elements (of one array or of two) swapped through a variable,
        which may then be moved on and read: texts moved as they stand."""
        a = self.rng.choice(c.arrays)
        b = a if self.rng.random() < 0.5 else self.rng.choice(c.arrays)
        x = self.rng.choice(c.scalars)
        e1, e2 = self.element(c, loopvars, a), self.element(c, loopvars, b)
        lines = [pad + "%s := %s; %s := %s; %s := %s;" % (x, e1, e1, e2, e2, x)]
        r = self.rng.random()
        if r < 0.25:
            y = self.rng.choice([v for v in c.scalars if v != x])
            lines.append(pad + "%s := %s;" % (y, x))
            if self.rng.random() < 0.5:
                lines.append(pad + "%s := %s;" % (self.element(c, loopvars), y))
        elif r < 0.35:
            lines.append(pad + "%s := %s %s %s;" % (self.rng.choice(c.scalars), x,
                                                    self.rng.choice(ARITH + COMPARE), self.operand(c, loopvars)))
        return lines

    def move(self, c, loopvars, pad):
        """An element into an element: of one array (a shift up or down,
        overlapping) or of another, of any kinds."""
        a = self.rng.choice(c.wordarrays if c.words and self.rng.random() < 0.6 else c.arrays)
        b = a if self.rng.random() < 0.5 else self.rng.choice(c.arrays)
        if self.rng.random() < 0.5:
            a, b = b, a
        if a[1] >= 2 or b[1] >= 2:
            return [pad + "%s := %s;" % (self.element(c, loopvars, a), self.element(c, loopvars, b))]
        def at(arr):
            if loopvars and self.rng.random() < 0.85:
                v = self.rng.choice(loopvars)
                return self.rng.choice([v, v, "%s + 1" % v, "%s - 1" % v])
            return str(self.rng.randrange(arr[2] + 1))
        return [pad + "%s[%s] := %s[%s];" % (a[0], at(a), b[0], at(b))]

    def shift(self, c):
        """A loop of element moves alone: a shift up or down within one
        array (overlapping), or a copy into another array, forwards or
        backwards, with a search of the key before it where there is one."""
        ones = [a for a in c.arrays if a[1] == 1]
        if not ones:
            return self.loop(c, [], 0, 2)
        a = self.rng.choice(c.wordarrays if c.words and self.rng.random() < 0.7 else ones)
        b = self.rng.choice(ones)
        n = min(a[2], b[2])
        lines = []
        low = "1"
        if c.words and self.rng.random() < 0.5:
            # the first element at or past the key, then the ones after it moved up
            lines += ["    j := 0;",
                      "    while (j < %d) and (%s[j] %s w) do" % (n, a[0], self.rng.choice(["<", "<=", "<>"])),
                      "      j := j + 1;"]
            low = "j + 1"
        r = self.rng.random()
        if r < 0.35:
            lines += ["    for i := %d downto %s do" % (n, low), "    begin",
                      "      %s[i] := %s[i - 1];" % (a[0], a[0])]
        elif r < 0.6:
            lines += ["    for i := %s to %d do" % (low, n), "    begin",
                      "      %s[i - 1] := %s[i];" % (a[0], a[0])]
        elif r < 0.8:
            lines += ["    for i := 0 to %d do" % n, "    begin",
                      "      %s[i] := %s[%d - i];" % (b[0], a[0], n)]
        else:
            lines += ["    i := %d;" % n, "    while i >= 1 do", "    begin",
                      "      %s[i] := %s[i - 1];" % (a[0], b[0]), "      i := i - 1;"]
        if self.rng.random() < 0.4:
            # a second array moved alongside (as keys and their counts)
            lines.append(lines[-1].replace("%s[" % a[0], "%s[" % b[0]))
        lines.append("    end;")
        return lines

    def piece(self, c, loopvars):
        """A piece of an append: a text, a character, IntToStr, Copy, an
        element or a variable (a number joins as the plain records join it,
        or fails), now and then one that fails (a division by zero, an
        index past its array)."""
        v = self.rng.choice(loopvars) if loopvars else self.rng.choice(c.scalars)
        r = self.rng.random()
        if r < 0.25:
            return self.rng.choice(["'ab'", "','", "''", "#13#10", "'x'", "' '", "'7'"])
        if r < 0.35:
            return "Chr(65 + (%s mod 26))" % v
        if r < 0.5:
            return "IntToStr(%s)" % self.operand(c, loopvars)
        if r < 0.6:
            return "Copy(%s, %s, 2)" % (self.rng.choice(["'abcdef'", "x", "'12345'"]), v)
        if r < 0.83 and c.arrays:
            return self.element(c, loopvars)
        if r < 0.93:
            return self.operand(c, loopvars)
        if r < 0.97 or not c.arrays:
            return "IntToStr(10 div (%s - %s))" % (v, v)
        a = self.rng.choice(c.arrays)
        return "%s[%s%d]" % (a[0], "0, " * (a[1] - 1), a[2] + 5)

    def append(self, c, loopvars, pad):
        """A store into the text it starts from, joined with two to four
        pieces: into a variable (through a var parameter at times, the
        variable passed as a piece too) or an element of any kind, given a
        text first at times."""
        if c.arrays and self.rng.random() < 0.5:
            t = self.element(c, loopvars)
        else:
            t = self.rng.choice(c.scalars)
        pieces = [self.piece(c, loopvars) for _ in range(self.rng.randint(2, 4))]
        lines = []
        if self.rng.random() < 0.3:
            lines.append(pad + "%s := %s;" % (t, self.rng.choice(["''", "'t'", "'12'", "IntToStr(%s)" % self.small()])))
        if t in c.scalars and self.rng.random() < 0.2:
            lines.append(pad + "AppendTo(%s, %s, %s);" % (t, pieces[0], self.rng.choice([pieces[1], t])))
        else:
            lines.append(pad + "%s := %s + %s;" % (t, t, " + ".join(pieces)))
        return lines

    def statement(self, c, loopvars, depth, indent):
        pad = "  " * indent
        if self.rng.random() < self.appends:
            return self.append(c, loopvars, pad)
        if c.arrays and self.rng.random() < (0.2 if self.words else 0.06):
            return self.swap(c, loopvars, pad)
        if c.arrays and self.rng.random() < (0.2 if c.texts else 0.05):
            return self.kept_text(c, loopvars, pad)
        if c.arrays and self.rng.random() < (0.25 if c.words else 0.08):
            return self.move(c, loopvars, pad)
        if c.words and self.rng.random() < 0.15:
            t = self.rng.choice(c.scalars)
            return [pad + "if %s then %s := %s + 1;" % (self.condition(c, loopvars), t, t)]
        if loopvars and self.rng.random() < 0.06:
            # a call: the loop is no register loop, and the statements
            # around the call run as regions entered on every turn; or,
            # called on some turns, its program's turns without a call run
            # in registers, entered again after each call; the callee may
            # give the variable another kind (a var parameter)
            t = self.rng.choice(c.scalars)
            call = ("%s := Same(%s);" % (t, t) if self.rng.random() < 0.6
                    else "Poke(%s, %s);" % (t, self.rng.choice([self.operand(c, loopvars), self.value()])))
            if self.rng.random() < 0.6:
                return [pad + "if %s then %s" % (self.condition(c, loopvars), call)]
            return [pad + call]
        r = self.rng.random()
        if r < 0.35:
            if self.rng.random() < 0.08:
                # a joined condition kept as a value
                return [pad + "%s := %s;" % (self.target(c, loopvars), self.condition(c, loopvars))]
            return [pad + "%s := %s;" % (self.target(c, loopvars), self.expr(c, loopvars))]
        if r < 0.5:
            # an accumulation, or a read-modify-write of an element
            t = self.target(c, loopvars)
            return [pad + "%s := %s %s %s;" % (t, t, self.rng.choice(["+", "-", "*", "+"]),
                                                self.operand(c, loopvars))]
        if r < 0.6 and loopvars:
            # a store that starts on a later turn
            v = self.rng.choice(loopvars)
            return [pad + "if %s >= %d then" % (v, self.rng.randrange(1, 8)),
                    pad + "  %s := %s;" % (self.element(c, loopvars) if c.arrays else self.rng.choice(c.scalars),
                                           self.expr(c, loopvars, 1))]
        if r < 0.66 and len(c.arrays) >= 2:
            # an array shared by assignment inside the loop
            a, b = self.rng.sample(c.arrays, 2)
            if a[1:] == b[1:]:
                cond = ("if %s = %d then " % (self.rng.choice(loopvars), self.rng.randrange(6))) if loopvars else ""
                return [pad + "%s%s := %s;" % (cond, a[0], b[0])]
        if r < 0.78:
            lines = [pad + "if %s then" % self.condition(c, loopvars)]
            lines += self.compound(c, loopvars, depth + 1, indent + 1, 1, 2)
            if self.rng.random() < 0.4:
                lines[-1] = lines[-1].rstrip(";")
                lines += [pad + "else"] + self.compound(c, loopvars, depth + 1, indent + 1, 1, 2)
            return lines
        if r < 0.84:
            x = self.rng.choice(c.scalars + loopvars)
            lines = [pad + "case %s of" % x]
            for k in sorted(self.rng.sample(range(-2, 12), self.rng.randint(1, 3))):
                lines.append(pad + "  %d: %s := %s;" % (k, self.target(c, loopvars), self.expr(c, loopvars, 1)))
            lines.append(pad + "else")
            lines.append(pad + "  %s := %s;" % (self.target(c, loopvars), self.expr(c, loopvars, 1)))
            lines.append(pad + "end;")
            return lines
        if depth < 2 and r < 0.94:
            return self.loop(c, loopvars, depth + 1, indent)
        if r >= 0.97 and c.arrays:
            # an element given a number, read as a number, then given a
            # decimal (a text element's text rewritten in place), read again
            e = self.element(c, loopvars)
            n = self.rng.choice(["41000", "-7", "123456", "2147483648"])
            return [pad + "%s := %s;" % (e, self.rng.choice([n, "IntToStr(%s)" % n])),
                    pad + "%s := %s * 1;" % (self.rng.choice(c.scalars), e),
                    pad + "%s := %s * %s;" % (e, self.rng.choice(TAME_REAL), self.operand(c, loopvars)),
                    pad + "%s := %s %s;" % (self.rng.choice(c.scalars), e, self.rng.choice(["* 1", "+ 0", "- 0"]))]
        return [pad + "%s := %s;" % (self.target(c, loopvars), self.expr(c, loopvars))]

    def compound(self, c, loopvars, depth, indent, low, high):
        pad = "  " * (indent - 1)
        lines = [pad + "begin"]
        for _ in range(self.rng.randint(low, high)):
            lines += self.statement(c, loopvars, depth, indent)
        lines.append(pad + "end;")
        return lines

    def loop(self, c, loopvars, depth, indent):
        pad = "  " * indent
        free = [v for v in ("i", "j", "k") if v not in loopvars]
        v = free[0]
        inner = loopvars + [v]
        r = self.rng.random()
        size = min(a[2] for a in c.arrays) if c.arrays else 9
        if r < 0.75:
            low, high = 0, size
            if self.rng.random() < 0.2:
                low = self.rng.randrange(size + 1)
            if self.rng.random() < 0.1:
                high = size + 1 if self.rng.random() < 0.5 else -1
            if self.rng.random() < 0.25:
                head = "for %s := %s downto %s do" % (v, high, low)
            else:
                head = "for %s := %s to %s do" % (v, low, high)
            return [pad + head] + self.compound(c, inner, depth, indent + 1, 1, 5)
        if r < 0.9:
            # its bound alone, or joined with a condition of the body's values
            head = "%s <= %d" % (v, size)
            if self.rng.random() < 0.5:
                head = "(%s) and (%s)" % (head, self.condition(c, inner))
            lines = [pad + "%s := 0;" % v, pad + "while %s do" % head]
            body = self.compound(c, inner, depth, indent + 1, 1, 3)
            body.insert(-1, "  " * (indent + 1) + "%s := %s + 1;" % (v, v))
            return lines + body
        lines = [pad + "%s := %d;" % (v, size), pad + "repeat"]
        for _ in range(self.rng.randint(1, 3)):
            lines += self.statement(c, inner, depth, indent + 1)
        until = "%s < 0" % v
        if self.rng.random() < 0.5:
            until = "(%s) or (%s)" % (until, self.condition(c, inner))
        lines += ["  " * (indent + 1) + "%s := %s - 1;" % (v, v), pad + "until %s;" % until]
        return lines

    # --- cases ----------------------------------------------------------------------
    def case(self, name, where):
        c = Case(name, where)
        c.declared = set()
        c.kinds = {}
        c.lows = {}
        for n in range(self.rng.choice([1, 2, 2, 3])):
            kind = self.rng.choice(KINDS)
            r = self.rng.random() if kind else 1
            dims = 2 if r < 0.15 else 3 if r < 0.23 else 1
            size = self.rng.choice([3, 5, 9, 9, 15])
            aname = "a%d" % n
            c.arrays.append((aname, dims, size))
            c.kinds[aname] = kind
            if kind == 0 and where != "varparam":
                c.declared.add(aname)   # var a0: array[size]
                continue
            # (Bounds that start below 0 at times: the indexes from 0 up
            # stay inside them. Each dimension after the first one longer
            # than the one before, so an element's offset that takes one
            # dimension's length for another's shows.)
            low = self.rng.choice([0, 0, 0, -1, -3])
            c.lows[aname] = low
            bounds = ", ".join("%d, %d" % (low, size + d) for d in range(dims))
            c.setup.append("%s := VarArrayCreate([%s], %d);" % (aname, bounds, kind or 12))
        c.scalars = ["x", "y", "z"]
        # ix: an index of another kind than a loop's counter.
        c.extra.append("ix")
        c.setup.append("ix := %s;" % self.rng.choice(["1", "2 or 0", "1.6", "0.4", "'1'", "2147483648 - 2147483646"]))
        c.wordarrays = []
        for (aname, dims, size) in c.arrays:
            if dims == 1 and c.kinds[aname] in (0, 8, 12, 256, 258) and self.rng.random() < 0.3:
                # words: texts of any units ('w10' before 'w9', '' first),
                # beside numbers, texts of digits and, in Variant arrays,
                # Empty and Null
                c.words = True
                c.wordarrays.append((aname, dims, size))
                variant = c.kinds[aname] in (0, 12)
                odd = self.rng.choice(["Null", "Null", "Unassigned"] if variant else ["'12'", "7"])
                c.setup.append("for i := 0 to %d do" % size)
                c.setup.append("  case (i * %d) mod 5 of 0: %s[i] := 'w' + IntToStr((i * 7) mod 11); "
                               "1: %s[i] := 'W' + IntToStr(i); 2: %s[i] := %s; 3: %s[i] := %s; "
                               "else %s[i] := 'w1' + IntToStr(i mod 3); end;"
                               % (self.rng.choice([1, 2, 3]), aname, aname, aname,
                                  self.rng.choice(["''", "'w'", "'w10'"]), aname,
                                  odd if self.rng.random() < 0.7 else self.value(c.kinds[aname]), aname))
            elif dims == 1 and c.kinds[aname] in (8, 256, 258) and self.rng.random() < 0.6:
                c.texts = True
                # whole numbers of one to four digits, either sign, stored
                # into texts (texts of digits)
                c.setup.append("for i := 0 to %d do" % size)
                c.setup.append("  %s[i] := (i * %d) mod %d - %d;" % (aname, self.rng.choice([7, 13, 7919]),
                                                                   self.rng.choice([10, 100, 2000]),
                                                                   self.rng.choice([0, 5, 50, 1000])))
            elif self.rng.random() < 0.8:
                pick = [self.value(c.kinds[aname]) for _ in range(4)]
                idx = ", ".join(["i"] * dims)
                c.setup.append("for i := 0 to %d do" % size)
                c.setup.append("  case i mod 4 of 0: %s[%s] := %s; 1: %s[%s] := %s; 2: %s[%s] := %s; "
                               "else %s[%s] := %s; end;"
                               % (aname, idx, pick[0], aname, idx, pick[1], aname, idx, pick[2], aname, idx, pick[3]))
        for v in c.scalars:
            c.setup.append("%s := %s;" % (v, self.value()))
        if c.words:
            c.setup.append("w := %s;" % self.rng.choice(["'w5'", "'w10'", "'w1'", "''", "'W3'", "'x'", "'12'",
                                                         "'7.5'", "3", "'w12'"]))
        if len(c.arrays) >= 2 and self.rng.random() < 0.4:
            a, b = self.rng.sample(c.arrays, 2)
            if a[1:] == b[1:]:
                c.setup.append("%s := %s;   // shared before the loops" % (a[0], b[0]))
        for _ in range(self.rng.randint(2, 4)):
            if self.rng.random() < (0.4 if c.words else 0.15):
                c.body.append(self.shift(c))
                continue
            c.body.append(self.loop(c, [], 0, 2))
            if self.rng.random() < 0.3:
                c.body.append(self.statement(c, [], 1, 2))
        # the kinds' edges: most cases hold one, in a place of its own
        if self.rng.random() < 0.7:
            block = self.edge_block(c)
            c.body.insert(self.rng.randrange(len(c.body) + 1), block)
        if self.rng.random() < 0.3:
            c.body.insert(self.rng.randrange(len(c.body) + 1), self.try_calls(c))
        ones = [a for a in c.arrays if a[1] == 1]
        if ones and self.rng.random() < 0.35:
            c.body.insert(self.rng.randrange(len(c.body) + 1), self.search(c, self.rng.choice(ones)))
        return c

    def search(self, c, arr):
        """A backtracking search: a recursive routine whose for loop tests
        an element of the case's array (through a var parameter), one of a
        Boolean array of its own and the counter, and sets them around the
        call of itself, restoring them after it: the tries that fail call
        nothing and run in registers, entered again after each call. Its
        count of calls and its result are shown."""
        name = "%sSearch%d" % (c.name, len(c.routines))
        used = self.edge_name(c)
        size = arr[2]
        depth = self.rng.randint(1, 3)
        tests = [self.rng.choice(["%s[i] <> d" % "a", "a[i] %s %s" % (self.rng.choice(COMPARE), self.value(c.kinds[arr[0]])),
                                  "(i + d) mod %d <> 0" % self.rng.choice([2, 3, 5]), "i %s d" % self.rng.choice(COMPARE)])
                 for _ in range(self.rng.randint(1, 2))]
        tests.insert(self.rng.randrange(len(tests) + 1), "not used[i]")
        cond = " and ".join("(%s)" % x if " " in x and not x.startswith("not") else x for x in tests)
        if self.rng.random() < 0.3:
            cond = "%s or (i = %d)" % (cond, self.rng.randrange(size + 1))
        head = ("for i := %d to %d do" % (0, size) if self.rng.random() < 0.7
                else "for i := %d downto %d do" % (size, self.rng.randrange(size + 1)))
        stored = self.rng.choice(["d", "i * d", "old + d", self.value(c.kinds[arr[0]]), "i"])
        r = self.rng.random()
        if r < 0.5:
            call = ["      Result := Result + %s(a, used, d - 1, hits)%s;" % (name, self.rng.choice(["", " * 2", " + i"]))]
        elif r < 0.75:
            call = ["      if %s(a, used, d - 1, hits) > %d then" % (name, self.rng.randrange(4)),
                    "      begin", "        Result := Result + 100;"]
            call += ["        a[i] := old;", "        used[i] := False;", "        Exit;"] if self.rng.random() < 0.5 else []
            call += ["      end;"]
        else:
            call = ["      t := %s(a, used, d - 1, hits);" % name, "      Result := Result + t;",
                    "      if Result > %d then Break;" % self.rng.choice([3, 10, 50])]
        lines = ["function %s(var a: Variant; var used: Variant; d: Integer; var hits): Integer;" % name,
                 "var i, old, t;", "begin", "  Result := 0;", "  hits := hits + 1;",
                 "  if d = 0 then", "  begin", "    Result := 1;", "    Exit;", "  end;",
                 "  " + head,
                 "    if %s then" % cond, "    begin", "      old := a[i];", "      a[i] := %s;" % stored,
                 "      used[i] := True;"]
        if self.rng.random() < 0.4:
            lines.append("      Result := Result + i mod 3;")
        lines += call
        lines += ["      used[i] := False;", "      a[i] := old;", "    end;", "end;", ""]
        c.routines += lines
        x = self.rng.choice(c.scalars)
        return ["    %s := VarArrayCreate([0, %d], %d);" % (used, size, self.rng.choice([11, 12])),
                "    for i := 0 to %d do" % size, "      %s[i] := False;" % used,
                "    k := 0;", "    %s := %s(%s, %s, %d, k);" % (x, name, arr[0], used, depth),
                "    Show('%s', %s);" % (x, x), "    Show('k', k);"]

    def try_calls(self, c):
        """Try blocks around calls (TryDepth: nested tries in a recursion,
        Exit from a try-finally inside a loop, an error raised deep down),
        then elements of any kinds (texts of each kind, texts of digits,
        numbers) compared through Marks' parameters."""
        x = self.rng.choice(c.scalars)
        n = self.rng.randint(0, 12)
        stop = self.rng.choice([-1, 0, self.rng.randint(0, n)])
        lines = ["    k := 0;", "    %s := TryDepth(%d, %d, k);" % (x, n, stop),
                 "    Show('%s', %s);" % (x, x), "    Show('k', k);"]
        ones = [a for a in c.arrays if a[1] == 1]
        for _ in range(self.rng.randint(1, 4) if ones else 0):
            a, b = self.rng.choice(ones), self.rng.choice(ones)
            lines.append("    WriteLn(Marks(%s[%d], %s[%d]));" % (a[0], self.rng.randrange(a[2] + 1),
                                                                b[0], self.rng.randrange(b[2] + 1)))
        return lines

    # --- the kinds' edges ----------------------------------------------------------
    def edge_name(self, c):
        name = "e%d" % len(c.extra)
        c.extra.append(name)
        return name

    def edge_block(self, c):
        return self.rng.choice([self.currency_scale, self.int64_past_2to53, self.rounded_past_2to63,
                                self.never_written, self.text_characters, self.held_arrays,
                                self.number_pairs])(c)

    def currency_scale(self, c):
        """Integer results past 2^31 / 10^4 into Currency elements."""
        e = self.edge_name(c)
        n = self.rng.choice([3, 5, 9])
        big = self.rng.choice(["214749", "250000", "300007", "1000003", "2147483", "65536", "1048576",
                               "2147483647", "-214749", "-1000000"])
        op = self.rng.choice(["+", "-", "*", "div", "mod", "and", "or", "xor", "shl"])
        right = {"*": self.rng.choice(["3", "7", "100"]), "div": self.rng.choice(["1", "3", "-7"]),
                 "mod": self.rng.choice(["2000003", "16777216", "1000001"]), "shl": self.rng.choice(["1", "4", "10"]),
                 "and": "16777215", "or": "7", "xor": "1048575"}.get(op, big)
        x = self.rng.choice(c.scalars)
        lines = ["    %s := VarArrayCreate([0, %d], 6);" % (e, n), "    %s := %s;" % (x, big)]
        r = self.rng.random()
        if r < 0.4:
            lines += ["    for i := 0 to %d do" % n, "      %s[i] := (i * %s) %s %s;" % (e, big, op, right)]
        elif r < 0.7:
            lines += ["    for i := 0 to %d do" % n, "    begin",
                      "      %s := %s %s (i + 1);" % (x, x, self.rng.choice(["+", "-", "xor", "or"])),
                      "      %s[i] := %s %s %s;" % (e, x, op, right), "    end;"]
        else:
            lines += ["    %s[0] := %s;" % (e, x), "    %s[1] := %s %s %s;" % (e, x, op, right),
                      "    %s[2] := -%s;" % (e, x), "    %s[%d] := (%s + 1) %s %s;" % (e, n, x, op, right)]
        lines += ["    for i := 0 to %d do" % n, "      Show('%s[' + IntToStr(i) + ']', %s[i]);" % (e, e)]
        return lines

    def int64_past_2to53(self, c):
        """Int64 elements past 2^53: each whole number, none a Double's."""
        e = self.edge_name(c)
        n = self.rng.choice([3, 5, 9])
        base = self.rng.choice(["9007199254740993", "9007199254740991", "-9007199254740993", "18014398509481985",
                                "4611686018427387905", "9223372036854775000", "-9223372036854775000",
                                "1152921504606846977"])
        step = self.rng.choice(["1", "2", "3", "-1", "1000000007"])
        x, y = self.rng.sample(c.scalars, 2)
        lines = ["    %s := VarArrayCreate([0, %d], %d);" % (e, n, self.rng.choice([20, 20, 21 if not base.startswith("-") else 20])),
                 "    %s := %s;" % (x, base),
                 "    for i := 0 to %d do" % n, "      %s[i] := %s + i * %s;" % (e, x, step)]
        r = self.rng.random()
        if r < 0.25:
            lines += ["    %s := 0;" % y, "    for i := 1 to %d do" % n, "    begin",
                      "      if %s[i] %s %s[i - 1] then %s := %s + 1;" % (e, self.rng.choice(COMPARE), e, y, y),
                      "      %s[i - 1] := %s[i] - %s[i - 1];" % (e, e, e), "    end;"]
        elif r < 0.5:
            lines += ["    for i := 0 to %d do" % n,
                      "      %s[i] := %s[i] %s %s;" % (e, e, self.rng.choice(["div", "mod", "+", "-", "xor", "and"]),
                                                  self.rng.choice(["3", "7", "1", "1000", "2"]))]
        elif r < 0.75:
            lines += ["    %s := %s[0];" % (y, e), "    for i := 1 to %d do" % n,
                      "      %s := %s %s %s[i];" % (y, y, self.rng.choice(["-", "xor", "+"]), e)]
        else:
            lines += ["    for i := 0 to %d do" % n,
                      "      %s[i] := %s[i] %s %s;" % (e, e, self.rng.choice(["+", "-", "*"]),
                                                  self.rng.choice(["0.5", "1.0", "%s" % x, "'1'"]))]
        lines += ["    for i := 0 to %d do" % n, "      Show('%s[' + IntToStr(i) + ']', %s[i]);" % (e, e)]
        return lines

    def number_pairs(self, c):
        """+ - * / of Variant elements and variables holding numbers at the
        kinds' edges (Integer sums and products past 2^31, Int64 past its
        ends, Doubles past their range, -0, division by zero, Integer
        beside Double and Int64, Booleans), each statement in a try of its
        own: a[i] := a[i] op b[i] (the first join of an append), values
        pushed and combined, and variables."""
        e = self.edge_name(c)
        x, y = self.rng.sample(c.scalars, 2)
        pick = lambda: self.rng.choice(NUMBER_EDGES)
        lines = ["    %s := VarArrayCreate([0, 1, 0, 3], 12);" % e]
        lines += ["    %s[%d, %d] := %s;" % (e, r, k, pick()) for r in range(2) for k in range(4)]
        lines += ["    %s := %s;" % (x, pick()), "    %s := %s;" % (y, pick())]
        op = lambda: self.rng.choice(["+", "-", "*", "/", "+"])
        caught = ["except", "  WriteLn('edge error: ' + LastExceptionMessage);", "end;"]
        in_loop = lambda statement: ["for i := 0 to 3 do", "  try", "    " + statement] + ["  " + l for l in caught]
        forms = [in_loop("%s[0, i] := %s[0, i] %s %s[1, i];" % (e, e, op(), e)),
                 in_loop("%s[1, i] := %s[1, i] %s %s;" % (e, e, op(), y)),
                 ["try", "  %s := %s[0, %d] %s %s[1, %d] %s %s;" % (x, e, self.rng.randrange(4), op(), e,
                                                                self.rng.randrange(4), op(), y)] + caught,
                 ["try", "  %s := %s %s %s;" % (x, x, op(), y)] + caught,
                 ["try", "  %s := (%s %s %s) %s %s[1, 0];" % (y, x, op(), y, op(), e)] + caught]
        for form in self.rng.sample(forms, self.rng.randint(2, 4)):
            lines += ["    " + l for l in form]
        lines += ["    for i := 0 to 3 do", "    begin", "      Show('%s[0,' + IntToStr(i) + ']', %s[0, i]);" % (e, e),
                  "      Show('%s[1,' + IntToStr(i) + ']', %s[1, i]);" % (e, e), "    end;",
                  "    Show('%s', %s);" % (x, x), "    Show('%s', %s);" % (y, y)]
        return lines

    def rounded_past_2to63(self, c):
        """Doubles at and past 2^63 (in a Currency's scale too) rounded."""
        e = self.edge_name(c)
        kind = self.rng.choice([20, 3, 17, 6, 2])
        values = ["9223372036854775807.0", "-9223372036854775808.0", "9.3e18", "-9.3e18", "1e19",
                  "9223372036854774784.0", "18446744073709551616.0", "922337203685477.5807",
                  "-922337203685477.5808", "922337203685477.0", "1e15", "-1e300"]
        x = self.rng.choice(c.scalars)
        v = self.rng.choice(values)
        lines = ["    %s := VarArrayCreate([0, 3], %d);" % (e, kind), "    %s := %s;" % (x, v)]
        ops = [("%s[0] := %s;" % (e, x)), ("%s[1] := %s * 1;" % (e, x)),
               ("for i := 0 to 3 do %s[i] := %s;" % (e, x)),
               ("for i := 0 to 3 do %s[i] := %s / (i + 1);" % (e, x)),
               ("%s := %s div 3;" % (x, x)), ("%s := %s mod 7;" % (x, x)), ("%s := %s and 255;" % (x, x)),
               ("for i := 0 to 3 do %s := %s + %s[i];" % (x, x, e))]
        for op in self.rng.sample(ops, self.rng.randint(2, 4)):
            lines += ["    try", "      " + op, "    except",
                      "      WriteLn('edge error: ' + LastExceptionMessage);", "    end;"]
        lines += ["    for i := 0 to 3 do", "      Show('%s[' + IntToStr(i) + ']', %s[i]);" % (e, e),
                  "    Show('%s', %s);" % (x, x)]
        return lines

    def text_characters(self, c):
        """Characters of texts compared with each other, with constants of
        one unit and of more, with numbers (a character of digits, and one
        that is no number), past the texts' ends, and joined with +."""
        s, t, n, u = self.edge_name(c), self.edge_name(c), self.edge_name(c), self.edge_name(c)
        units = ["'a'", "'b'", "'Z'", "'5'", "'0'", "' '", "#300", "#255", "#0", "'9'"]

        def text():
            count = self.rng.randint(0, 6)
            return " + ".join(["''"] + [self.rng.choice(units) for _ in range(count)])

        def side(name, index):
            r = self.rng.random()
            if r < 0.5:
                return "%s[%s]" % (name, index)
            if r < 0.8:
                return self.rng.choice(units + ["'ab'", "''", "'a' + #300"])
            return self.rng.choice(["5", "0", "i", "i * 2 + 1", "2.5"])

        ops = ["=", "<>", "<", ">", "<=", ">="]
        lines = ["    %s := %s;" % (s, text()), "    %s := %s;" % (t, text()),
                 "    %s := 0; %s := '';" % (n, u)]
        high = self.rng.randint(3, 8)
        lines += ["    for i := %d to %d do" % (self.rng.choice([0, 1]), high),
                  "      for j := 1 to %d do" % self.rng.randint(1, 6), "      begin"]
        for weight in (1, 10, 100):
            a = "%s[i]" % s if self.rng.random() < 0.8 else side(s, "i")
            b = side(self.rng.choice([s, t]), self.rng.choice(["j", "i", "i + j", "2"]))
            if self.rng.random() < 0.5:
                a, b = b, a
            lines.append("        if %s %s %s then %s := %s + %d;" % (a, self.rng.choice(ops), b, n, n, weight))
        if self.rng.random() < 0.5:
            lines.append("        if %s[j] %s %s[i] then %s := %s + %s[j] + %s[i];"
                         % (t, self.rng.choice(ops), s, u, u, t, s))
        if self.rng.random() < 0.3:
            lines.append("        %s := %s + %s[j];" % (s, s, t))
        lines += ["      end;", "    Show('%s', %s);" % (n, n), "    Show('%s', %s);" % (u, u),
                  "    Show('%s', %s);" % (s, s)]
        return lines

    def held_arrays(self, c):
        """Arrays and texts held by the elements of a Variant array and by
        variables, moved whole: entries swapped through a variable, copied
        into variables and elements, an array shared by two holders then
        changed through one, the array stored into an element of itself,
        entries nested, texts and numbers stored over the last holder of an
        array; every entry printed (a level down) at the end."""
        h, t, u = self.edge_name(c), self.edge_name(c), self.edge_name(c)
        n = self.rng.randint(2, 7)
        size = n + 1

        def entry(i):
            r = self.rng.random()
            if r < 0.6:
                return "[%s, %d]" % (self.rng.choice(TAME_WHOLE), i)
            if r < 0.75:
                return "[[%d, %d], 'p%d']" % (i, -i, i)
            if r < 0.9:
                return "'s%d'" % i
            return str(i)

        def at():
            return self.rng.choice(["(i + %d) mod %d" % (self.rng.randrange(size), size),
                                    "(i * %d + %d) mod %d" % (self.rng.randint(2, 3), self.rng.randrange(size), size),
                                    str(self.rng.randrange(size))])

        def statement():
            a, b = at(), at()
            return self.rng.choice([
                "%s := %s[%s]; %s[%s] := %s[%s]; %s[%s] := %s;" % (t, h, a, h, a, h, b, h, b, t),
                "%s := %s[%s]; %s[%s] := %s[%s]; %s[%s] := %s;" % (t, h, a, h, a, h, b, h, b, t),
                "%s := %s;" % (u, t),
                "%s := %s;" % (t, u),
                "%s[%s] := %s;" % (h, a, u),
                "%s := %s[%s];" % (u, h, a),
                "if VarIsArray(%s[%s]) then if not VarIsArray(%s[%s][0]) then %s[%s][0] := %s[%s][0] + i;"
                % (h, a, h, a, h, a, h, a),
                "if VarIsArray(%s) then if not VarIsArray(%s[0]) then %s[0] := %s[0] * 2 + 1;" % (u, u, u, u),
                "%s[%s] := 'w' + IntToStr(i);" % (h, a),
                "%s[%s] := i;" % (h, a),
                "%s := 'x' + IntToStr(i);" % t,
                "%s[%s] := [i, %s[%s]];" % (h, a, h, b),
                "%s[%s] := %s;" % (h, a, h),
                "%s := [%s, i];" % (u, t),
            ])

        lines = ["    %s := VarArrayCreate([0, %d], 12);" % (h, n)]
        lines += ["    %s[%d] := %s;" % (h, i, entry(i)) for i in range(size)]
        lines += ["    %s := %s[0]; %s := %s[%d];" % (t, h, u, h, n),
                  "    for i := 0 to %d do" % self.rng.randint(3, 20), "    begin"]
        lines += ["      " + statement() for _ in range(self.rng.randint(2, 6))]
        lines.append("    end;")
        for name in (t, u):
            lines += ["    if VarIsArray(%s) then" % name,
                      "      for k := VarArrayLowBound(%s, 1) to VarArrayHighBound(%s, 1) do" % (name, name),
                      "        Show('%s.' + IntToStr(k), %s[k])" % (name, name),
                      "    else", "      Show('%s', %s);" % (name, name)]
        lines += ["    for j := 0 to %d do" % n,
                  "      if VarIsArray(%s[j]) then" % h,
                  "        for k := VarArrayLowBound(%s[j], 1) to VarArrayHighBound(%s[j], 1) do" % (h, h),
                  "          Show('%s' + IntToStr(j) + '.' + IntToStr(k), %s[j][k])" % (h, h),
                  "      else", "        Show('%s' + IntToStr(j), %s[j]);" % (h, h)]
        return lines

    def never_written(self, c):
        """Elements never written, in memory of an array just let go of."""
        e, f = self.edge_name(c), self.edge_name(c)
        kind = self.rng.choice([2, 3, 4, 5, 6, 7, 11, 16, 17, 18, 19, 20, 21, 12])
        width = {2: 2, 3: 4, 4: 4, 5: 8, 6: 8, 7: 8, 11: 2, 16: 1, 17: 1, 18: 2, 19: 4, 20: 8, 21: 8, 12: 16}[kind]
        # large: over 64 KB (a block the thread keeps; of the wider kinds, so
        # that the loops stay short); small: the heap's
        n = self.rng.choice([65600 // width + 7 if width >= 4 else 65, 9, 31])
        v = {11: "True", 4: "-1.5", 5: "-1.5", 6: "-1.5", 7: "-1.5", 12: "'x'"}.get(kind, "-1" if kind in (2, 3, 16, 20)
                                                                                     else "1")
        x = self.rng.choice(c.scalars)
        zero = "VarIsEmpty(%s[i])" % f if kind == 12 else "%s[i] = 0" % f
        lines = ["    %s := VarArrayCreate([0, %d], %d);" % (e, n, kind),
                 "    for i := 0 to %d do" % n, "      %s[i] := %s;" % (e, v),
                 "    %s := 0;" % e,
                 "    %s := VarArrayCreate([0, %d], %d);" % (f, n, kind)]
        written = self.rng.randrange(n + 1)
        if self.rng.random() < 0.5:
            lines.append("    %s[%d] := %s;" % (f, written, v))
        lines += ["    %s := 0;" % x, "    for i := 0 to %d do" % n,
                  "      if not (%s) and (i <> %d) then %s := %s + 1;" % (zero, written, x, x),
                  "    if %s <> 0 then WriteLn('FAULT: ' + IntToStr(%s) + ' elements never written are not zero');"
                  % (x, x),
                  "    Show('%s[0]', %s[0]);" % (f, f), "    Show('%s[%d]', %s[%d]);" % (f, n, f, n)]
        if self.rng.random() < 0.5:
            lines += ["    %s := 0;" % x, "    for i := 0 to %d do" % n,
                      "      %s := %s + %s[i] * 1;" % (x, x, f) if kind != 12 else
                      "      if not VarIsEmpty(%s[i]) then %s := %s + 1;" % (f, x, x),
                      "    Show('%s', %s);" % (x, x)]
        return lines


def render_case(c, body_blocks):
    """A case's declarations and lines: at top level (declarations, the
    main block's lines), or its routines (None, lines)."""
    names = [a[0] for a in c.arrays]
    declared = ["%s: array[%d]" % (a[0], a[2]) for a in c.arrays if a[0] in c.declared]
    others = ([n for n in names if n not in c.declared] + c.scalars + ["i", "j", "k"] + (["w"] if c.words else [])
              + c.extra)
    decl = "; ".join(declared + [", ".join(others)])
    body = ["  WriteLn('case %s');" % c.name, "  try"]
    body += ["    " + line for line in c.setup]
    body += ["  except", "    WriteLn('error: ' + LastExceptionMessage);", "  end;"]
    # Each loop in a try of its own: after an error the next one still runs.
    for n, block in enumerate(body_blocks):
        body += ["  try"] + ["  " + line for line in block]
        body += ["  except", "    WriteLn('error %d: ' + LastExceptionMessage);" % (n + 1), "  end;"]
    body += ["  Show('%s', %s);" % (v, v) for v in c.scalars + (["w"] if c.words else [])]
    body += ["  ShowArray('%s', %s, %d);" % (n, n, dims) for (n, dims, size) in c.arrays]
    if c.where == "top":
        return decl, body
    lines = list(c.routines)
    if c.where == "varparam":
        # The arrays are made here and worked on through var parameters.
        lines.append("procedure %sWork(%s);" % (c.name, "; ".join("var %s" % n for n in names)))
        lines.append("var %s, i, j, k;" % ", ".join(c.scalars + (["w"] if c.words else []) + c.extra))
        lines += ["begin"] + body + ["end;", ""]
        lines.append("procedure %s;" % c.name)
        lines.append("var %s;" % ", ".join(names))
        lines += ["begin", "  %sWork(%s);" % (c.name, ", ".join(names)), "end;"]
        return None, lines
    lines.append("procedure %s;" % c.name)
    lines.append("var %s;" % decl)
    lines += ["begin"] + body + ["end;"]
    return None, lines


PRELUDE = """function Same(v: Variant): Variant;
begin
  Result := v;
end;

procedure Poke(var d; v: Variant);
begin
  d := v;
end;

procedure AppendTo(var d; p, q);
begin
  d := d + p + q + ';';
end;

function TryDepth(n, stop: Integer; var fins): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 0 to 2 do
  begin
    try
      try
        if n = stop then Result := Result + 100 div (n - stop);
        if i = 1 then
        begin
          if n > 0 then Result := Result + TryDepth(n - 1, stop, fins) * 2 + 1;
          Exit;
        end;
      finally
        fins := fins + 1;
      end;
    except
      Result := Result - 1000;
    end;
  end;
end;

function Marks(a, b: Variant): string;
begin
  Result := '';
  try
    if a = b then Result := Result + '=';
    if a <> b then Result := Result + '#';
    if a < b then Result := Result + '<';
    if a <= b then Result := Result + 'l';
    if a > b then Result := Result + '>';
    if a >= b then Result := Result + 'g';
  except
    Result := Result + 'E ' + LastExceptionMessage;
  end;
end;

procedure Show(name: string; v: Variant);
var kind: string;
begin
  kind := '';
  if VarIsFloat(v) then kind := kind + 'F';
  if VarIsOrdinal(v) then kind := kind + 'O';
  if VarIsNumeric(v) then kind := kind + 'N';
  if VarIsStr(v) then kind := kind + 'S';
  if VarIsNull(v) then kind := kind + 'L';
  if VarIsEmpty(v) then kind := kind + 'E';
  if VarIsArray(v) then
    WriteLn(name + ' array')
  else
    try
      // (A decimal also with what its text leaves out: two runs that
      // differ in its last place differ there.)
      if VarIsFloat(v) then
        WriteLn(name + ' ' + kind + ' ' + VarToStr(v) + ' ' + FloatToStr(v - StrToFloat(VarToStr(v))))
      else
        WriteLn(name + ' ' + kind + ' ' + VarToStr(v));
    except
      WriteLn(name + ' ' + kind + ' (no text) ' + LastExceptionMessage);
    end;
end;

procedure ShowArray(name: string; a: Variant; dims: Integer);
var i, j, k;
begin
  if not VarIsArray(a) then
  begin
    Show(name, a);
    Exit;
  end;
  for i := VarArrayLowBound(a, 1) to VarArrayHighBound(a, 1) do
    if dims = 1 then
      Show(name + '[' + IntToStr(i) + ']', a[i])
    else
      for j := VarArrayLowBound(a, 2) to VarArrayHighBound(a, 2) do
        if dims = 2 then
          Show(name + '[' + IntToStr(i) + ',' + IntToStr(j) + ']', a[i, j])
        else
          for k := VarArrayLowBound(a, 3) to VarArrayHighBound(a, 3) do
            Show(name + '[' + IntToStr(i) + ',' + IntToStr(j) + ',' + IntToStr(k) + ']', a[i, j, k]);
end;
"""


class Script:
    """A script of cases; keep[k] is the list of body blocks of case k kept."""

    def __init__(self, cases):
        self.cases = cases
        self.keep = [list(c.body) for c in cases]
        self.alive = [True] * len(cases)

    def text(self):
        declarations, routines, main, calls = [], [PRELUDE], [], []
        for c, blocks, alive in zip(self.cases, self.keep, self.alive):
            if not alive:
                continue
            decl, lines = render_case(c, blocks)
            if decl is not None:
                declarations.append("var %s;" % decl)
                routines += c.routines
                main += lines
            else:
                routines += lines + [""]
                calls.append("  %s;" % c.name)
        return "\n".join(declarations + routines + ["begin"] + main + calls + ["end."]) + "\n"


def make_script(rng):
    g = Generator(rng)
    cases = []
    count = rng.randint(2, 5)
    top_done = False
    for n in range(count):
        r = rng.random()
        if not top_done and r < 0.3:
            where = "top"
            top_done = True
        elif r < 0.45:
            where = "varparam"
        else:
            where = "routine"
        cases.append(g.case("Case%d" % n, where))
    return Script(cases)


def bounded(outcome):
    return outcome.status.startswith(("over ", "not ended"))


def outcome_key(fast, plain):
    """What a finding is: the way the runs fail, for reduction to keep. A
    script that runs past its bounds both ways (texts doubled again and
    again up to the memory's limit, say) is no finding: it is counted."""
    if bounded(fast) and bounded(plain):
        return ""
    if both_ways.failure(fast) or both_ways.failure(plain):
        return "failure: %s / %s" % (both_ways.failure(fast) or "ok", both_ways.failure(plain) or "ok")
    # what the script checks itself, whatever both ways print
    for way, o in (("on", fast), ("off", plain)):
        at = o.out.find(b"FAULT:")
        if at >= 0:
            return "fault with the fast paths %s: %s" % (way, o.out[at:].split(b"\n")[0].decode("utf-8", "replace"))
    where = both_ways.first_difference(fast, plain)
    return "difference at " + where if where else ""


class SwitchRefused(Exception):
    """The runs without the fast paths took them: nothing can be compared."""


def both(runner, path, **kwargs):
    fast, plain = both_ways.both(runner, path, **kwargs)
    refused = both_ways.switch_failure(fast, plain)
    if refused:
        raise SwitchRefused(refused)
    return fast, plain


def check(runner, script, path, cpu_seconds, wall_seconds):
    with open(path, "w") as f:
        f.write(script.text())
    fast, plain = both(runner, path, cpu_seconds=cpu_seconds, wall_seconds=wall_seconds, cwd=os.path.dirname(path))
    return outcome_key(fast, plain), fast, plain


def reduce(runner, script, path, key, cpu_seconds, wall_seconds):
    """Drops cases, then blocks, while the script still fails as key says."""
    def still():
        k, _, _ = check(runner, script, path, cpu_seconds, wall_seconds)
        return k == key
    for i in range(len(script.cases)):
        if sum(script.alive) <= 1:
            break
        script.alive[i] = False
        if not still():
            script.alive[i] = True
    for i in range(len(script.cases)):
        if not script.alive[i]:
            continue
        j = 0
        while j < len(script.keep[i]) and len(script.keep[i]) > 1:
            removed = script.keep[i].pop(j)
            if not still():
                script.keep[i].insert(j, removed)
                j += 1
    # Single assignments inside the blocks left (not the statement of an
    # if, an else or a case label, whose removal would change the syntax).
    for i in range(len(script.cases)):
        if not script.alive[i]:
            continue
        for block in script.keep[i]:
            j = 0
            while j < len(block):
                line = block[j].strip()
                before = block[j - 1].strip() if j else ""
                if (":=" in line and line.endswith(";") and not line.startswith(("if ", "for ", "case "))
                        and not before.endswith(("then", "else", "do")) and ": " not in line.split(":=")[0]):
                    removed = block.pop(j)
                    if still():
                        continue
                    block.insert(j, removed)
                j += 1
    check(runner, script, path, cpu_seconds, wall_seconds)


def reduce_text(runner, text, path, key, cpu_seconds, wall_seconds):
    """Drops lines of the script's text, in runs of 32 down to single ones,
    while it still fails as key says (a line whose loss breaks the syntax
    makes both runs fail alike, and stays)."""
    def fails(lines):
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        fast, plain = both(runner, path, cpu_seconds=cpu_seconds, wall_seconds=wall_seconds, cwd=os.path.dirname(path))
        return outcome_key(fast, plain) == key
    lines = text.rstrip("\n").split("\n")
    size = 32
    while size >= 1:
        i = 0
        while i < len(lines):
            trial = lines[:i] + lines[i + size:]
            if trial and fails(trial):
                lines = trial
            else:
                i += size
        size //= 2
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return "\n".join(lines) + "\n"


def main():
    try:
        return run()
    except SwitchRefused as e:
        print("not compared: %s" % e)
        return 2


def run():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cases", type=int, default=0, help="stop after this many scripts (0: only the time limit)")
    ap.add_argument("--seconds", type=float, default=0, help="start no new script after this many seconds")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--cpu-seconds", type=float, default=10,
                    help="processor seconds one run may take (a script takes some hundredths)")
    ap.add_argument("--wall-seconds", type=float, default=60)
    ap.add_argument("--save", default="", help="folder for the scripts of findings")
    ap.add_argument("--show", action="store_true", help="print the script of --seed (and --cases 1)")
    ap.add_argument("--reduce", default="", help="reduce this script (a finding) and print it")
    args = ap.parse_args()
    if args.reduce:
        runner = os.path.abspath(args.runner)
        with tempfile.TemporaryDirectory(prefix="fuzz_fast_paths_") as work:
            path = os.path.join(work, "reduced.pas")
            with open(args.reduce) as f:
                text = f.read()
            with open(path, "w") as f:
                f.write(text)
            fast, plain = both(runner, path, cpu_seconds=args.cpu_seconds, wall_seconds=args.wall_seconds, cwd=work)
            key = outcome_key(fast, plain)
            if not key:
                print("both ways the same")
                return 0
            text = reduce_text(runner, text, path, key, args.cpu_seconds, args.wall_seconds)
            fast, plain = both(runner, path, cpu_seconds=args.cpu_seconds, wall_seconds=args.wall_seconds, cwd=work)
            sys.stdout.write(text)
            print(both_ways.difference(fast, plain))
        return 1
    if args.show:
        rng = random.Random(args.seed)
        for _ in range(max(1, args.cases)):
            sys.stdout.write(make_script(rng).text())
        return 0
    if not args.runner:
        ap.error("give --runner")
    if args.seconds == 0 and args.cases == 0:
        ap.error("give --cases or --seconds")
    runner = os.path.abspath(args.runner)
    rng = random.Random(args.seed)
    start = time.monotonic()
    findings = []
    done = 0
    long_runs = 0
    taken = 0
    with tempfile.TemporaryDirectory(prefix="fuzz_fast_paths_") as work:
        def one(n, script):
            path = os.path.join(work, "case%d.pas" % n)
            key, fast, plain = check(runner, script, path, args.cpu_seconds, args.wall_seconds)
            text = script.text()
            if key:
                # (Reduction may make a script that never ends: bounded closer.)
                bound = min(args.cpu_seconds, max(2.0, 20 * max(fast.cpu, plain.cpu)))
                reduce(runner, script, path, key, bound, args.wall_seconds)
                text = reduce_text(runner, script.text(), path, key, bound, args.wall_seconds)
                fast, plain = both(runner, path, cpu_seconds=args.cpu_seconds, wall_seconds=args.wall_seconds, cwd=work)
            return key, fast, plain, text

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            pending = {}
            n = 0
            while True:
                while (len(pending) < 2 * max(1, args.jobs) and (args.cases == 0 or n < args.cases)
                       and (args.seconds == 0 or time.monotonic() - start < args.seconds)):
                    n += 1
                    script = make_script(rng)
                    pending[pool.submit(one, n, script)] = (n, script)
                if not pending:
                    break
                finished, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in sorted(finished, key=lambda f: pending[f][0]):
                    number, script = pending.pop(future)
                    key, fast, plain, text = future.result()
                    done += 1
                    taken += fast.fast_records or 0
                    long_runs += bounded(fast) and bounded(plain)
                    if not key:
                        continue
                    findings.append(number)
                    print("script %d of seed %d: %s" % (number, args.seed, key))
                    print(both_ways.difference(fast, plain) or "; ".join(
                        "%s (fast paths %s)" % (w, way) for way, o in (("on", fast), ("off", plain))
                        if (w := both_ways.failure(o))))
                    if args.save:
                        os.makedirs(args.save, exist_ok=True)
                        name = os.path.join(args.save, "seed%d_script%d.pas" % (args.seed, number))
                        with open(name, "w") as f:
                            f.write(text)
                        print("saved as", name)
                    else:
                        print(text)
                    sys.stdout.flush()
    if done and not taken:
        raise SwitchRefused("no script bound a record to a fast path with them on: both ways were the plain records")
    print("seed %d: %d scripts in %.0f s (%d past their bounds both ways), %s"
          % (args.seed, done, time.monotonic() - start, long_runs,
             "%d findings" % len(findings) if findings else "both ways the same"))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
