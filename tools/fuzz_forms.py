#!/usr/bin/env python3
"""Hostile form descriptions for the script-form loader.

Generates form descriptions meant to break the loader (huge counts, negative
and huge sizes, deep nesting, lying binary data and image-list streams,
collections with millions of items, long texts, byte flips of a sound form)
and loads them with formload, a batch of files per process. A file may load
or be refused with an error: both are fine. A signal, a sanitizer report, a
file that takes more than --max-cpu-seconds of processor time or a process
whose peak memory passes --max-mb is a finding; findings are saved and make
the exit status 1. Times are processor time, which a busy machine does not
change: the verdict is the same however loaded the machine is.

    fuzz_forms.py --runner build/bin/formload [--seed N] [--cases N] [--seconds S]
                  [--max-cpu-seconds S] [--max-mb MB] [--address-limit-mb MB]
                  [--save DIR] [--keep DIR]

--address-limit-mb runs the loader under that address-space limit (as
ulimit -v does); not for a sanitizer build, whose shadow memory needs more.

The same seed gives the same descriptions in the same order.
"""
import argparse
import os
import random
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import time

SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:")
HUGE = [-2147483648, -65536, -1, 0, 1, 32767, 32768, 65535, 65536, 1000000, 2147483647, 4294967295,
        9223372036854775807, -9223372036854775808, 99999999999999999999]
VISUAL = ["TPanel", "TLabel", "TEdit", "TMemo", "TButton", "TCheckBox", "TComboBox", "TListBox", "TGroupBox",
          "TRadioButton", "TRadioGroup", "TBitBtn", "TSpeedButton", "TStaticText", "TCheckListBox", "TScrollBar",
          "TTrackBar", "TProgressBar", "TBevel", "TScrollBox", "TRichEdit", "TMaskEdit", "TSpinEdit",
          "TDateTimePicker", "TImage", "TStringGrid", "TDrawGrid", "TListView", "TTreeView", "TStatusBar",
          "TToolBar", "TSplitter", "TShape", "TPaintBox", "TUpDown", "THotKey", "TTabControl", "TMonthCalendar",
          "TLabeledEdit", "TPageControl"]
CONTAINERS = ["TPanel", "TGroupBox", "TScrollBox"]
SIZES = ["Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight", "Constraints.MaxWidth",
         "Constraints.MinHeight", "Font.Size", "Font.Height", "BorderWidth", "TabOrder", "Tag", "MaxLength",
         "ItemHeight", "Columns", "Max", "Min", "Position", "Increment", "Frequency", "PageSize", "LineSize",
         "DefaultColWidth", "DefaultRowHeight", "FixedCols", "FixedRows", "ColCount", "RowCount", "Indent",
         "ItemIndex", "TabWidth", "Pen.Width", "Margins.Left", "Padding.Top", "GridLineWidth", "MaxValue"]


def bmp(width, height, bits=24, size=None, body=None, compression=0, offset=54):
    """A bitmap file whose header says what the arguments say (it may lie)."""
    stride = ((width * bits + 31) // 32) * 4 if 0 < width < 1 << 20 else 4
    if body is None:
        body = bytes(min(abs(stride * height), 4096))
    palette = bytes(4 * (1 << bits)) if bits <= 8 else b""
    offset = offset if offset is not None else 54 + len(palette)
    total = 54 + len(palette) + len(body)
    header = b"BM" + struct.pack("<IHHI", (size if size is not None else total) & 0xFFFFFFFF, 0, 0, offset & 0xFFFFFFFF)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(body), 2835, 2835, 0, 0)
    return header + info + palette + body


def image_list(rng):
    count = rng.choice([1, 4, 255, 65535, rng.randrange(65536)])
    cx = rng.choice([1, 16, 1024, 65535, rng.randrange(65536)])
    cy = rng.choice([1, 16, 1024, 65535, rng.randrange(65536)])
    flags = rng.choice([0x18, 0x19, 0xFFFF])
    header = b"IL" + struct.pack("<HHHHHHIH", 0x0101, count, count, 4, cx, cy, 0xFFFFFFFF, flags) + b"\xff" * 8
    w = rng.choice([1, 4, 16, 64, 65535, 1 << 20, -5, 2147483647])
    h = rng.choice([1, -1, 16, 64, 65535, 1 << 20, -2147483648, 2147483647])
    bits = rng.choice([1, 4, 8, 24, 32, 0, 64, 65535])
    size = rng.choice([None, None, 0, 54, 0xFFFFFFFF, rng.randrange(1 << 32)])
    compression = rng.choice([0, 0, 1, 2, 3, 7])
    data = header + bmp(w, h, bits, size, compression=compression, offset=rng.choice([None, 0, 54, 0xFFFFFFFF]))
    if flags & 1:
        data += bmp(w, h, 1)
    if rng.randrange(4) == 0:
        data = data[:rng.randrange(len(data) + 1)]
    return data


def hexdata(data):
    return "{\n" + "\n".join(data[i:i + 32].hex().upper() for i in range(0, len(data), 32)) + "}"


def value(rng):
    kind = rng.randrange(9)
    if kind < 3:
        return str(rng.choice(HUGE))
    if kind == 3:
        return rng.choice(["1E308", "-1E308", "1E-320", "NaN", "0.5", "-0.0"])
    if kind == 4:
        return "'" + "x" * rng.choice([0, 1, 100000, 3000000]) + "'"
    if kind == 5:
        return "[" + ", ".join(rng.choice(["fsBold", "akLeft", "x", "seBold"]) for _ in range(rng.randrange(5))) + "]"
    if kind == 6:
        return hexdata(rng.randbytes(rng.choice([0, 2, 14, 54, 200])))
    if kind == 7:
        return rng.choice(["clRed", "clNone", "alClient", "True", "bsDialog", "Unknown"])
    return "(" + " ".join("'%d'" % i for i in range(rng.choice([0, 10, 1000]))) + ")"


def control(rng, depth, budget):
    cls = rng.choice(VISUAL)
    lines = ["object C%d: %s" % (rng.randrange(10 ** 6), cls)]
    for _ in range(rng.randrange(6)):
        lines.append("%s = %s" % (rng.choice(SIZES), value(rng)))
    if cls in CONTAINERS and depth < 80 and budget[0] > 0:
        for _ in range(rng.randrange(3)):
            budget[0] -= 1
            lines += control(rng, depth + 1, budget)
    lines.append("end")
    return lines


def form(body):
    return "object F: TF\n  ClientWidth = 300\n  ClientHeight = 200\n" + "\n".join(body) + "\nend\n"


def gen_grid(rng):
    cls = rng.choice(["TStringGrid", "TDrawGrid"])
    pair = rng.choice([(65535, 65535), (10000, 8192), (100000, 1000000), (2000, 2000), (1, 4000000),
                       (rng.choice(HUGE), rng.choice(HUGE)), (rng.randrange(70000), rng.randrange(70000))])
    props = ["ColCount = %d" % pair[0], "RowCount = %d" % pair[1]]
    rng.shuffle(props)
    props += ["%s = %s" % (rng.choice(["DefaultColWidth", "DefaultRowHeight", "FixedCols", "FixedRows",
                                        "GridLineWidth"]), rng.choice(HUGE)) for _ in range(rng.randrange(3))]
    return form(["object G: %s" % cls] + props + ["end"])


def gen_image_list(rng):
    lists = ["object I: TImageList", "Width = %d" % rng.choice([1, 16, 1024]),
             "Height = %d" % rng.choice([1, 16, 1024]), "Bitmap = " + hexdata(image_list(rng)), "end"]
    users = ["object B: TBitBtn", "Glyph.Data = " + hexdata(bmp(rng.choice([16, 65535, 1 << 20, -1]),
                                                                 rng.choice([16, 65535, -(1 << 20)]),
                                                                 rng.choice([1, 8, 24, 32]),
                                                                 rng.choice([None, 0xFFFFFFFF]))), "end"]
    return form(lists + (users if rng.randrange(2) else []))


def gen_picture(rng):
    w, h = rng.choice([(16, 16), (65535, 65535), (1 << 20, 1), (30000, 30000), (-1, -1)])
    data = bmp(w, h, rng.choice([1, 24, 32]), rng.choice([None, 0xFFFFFFFF]))
    prefix = rng.choice([b"\x07TBitmap", b"\x08TPngImage", b"\x0cTJPEGImage", b"", b"\xffTBitmap"])
    if rng.randrange(2):
        data = struct.pack("<I", rng.choice([len(data), 0xFFFFFFFF, 0])) + data
    return form(["object I: TImage", "Stretch = True", "Picture.Data = " + hexdata(prefix + data), "end"])


def gen_nesting(rng):
    depth = rng.choice([10, 63, 64, 65, 200, 5000])
    if rng.randrange(2):
        body = ["object P%d: TPanel" % i for i in range(depth)] + ["end"] * depth
    else:
        body = ["object M: TMemo", "Lines.Strings = " + "(" * depth + "'x'" + ")" * depth, "end"]
    return form(body)


def gen_collection(rng):
    n = rng.choice([1001, 100000, 1000000, 2000000])
    cls, prop, item = rng.choice([("TStatusBar", "Panels", "Text = 'p'"), ("TListView", "Columns", "Width = 10"),
                                  ("TListView", "Columns", "")])
    items = "\n".join(["item", item, "end"] if item else ["item", "end"])
    return form(["object V: %s" % cls, "%s = <%s>" % (prop, "\n".join([items] * n)), "end"])


def gen_many_strings(rng):
    n = rng.choice([100000, 1000000, 3000000])
    cls, prop = rng.choice([("TListBox", "Items.Strings"), ("TMemo", "Lines.Strings"), ("TComboBox", "Items.Strings"),
                            ("TRadioGroup", "Items.Strings"), ("TTabControl", "Tabs.Strings"),
                            ("TCheckListBox", "Items.Strings")])
    return form(["object L: %s" % cls, "%s = (%s)" % (prop, " ".join(["'s'"] * n)), "end"])


def gen_many_controls(rng):
    n = rng.choice([1000, 20000, 100000])
    return form(["object B%d: %s\nend" % (i, rng.choice(["TButton", "TLabel"])) for i in range(n)])


def gen_random_tree(rng):
    budget = [rng.choice([5, 50, 500])]
    body = []
    for _ in range(rng.randrange(1, 6)):
        body += control(rng, 0, budget)
    for _ in range(rng.randrange(4)):
        body.append("%s = %s" % (rng.choice(SIZES), value(rng)))
    return form(body)


def gen_mutant(rng):
    text = gen_random_tree(rng)
    b = bytearray(text.encode())
    for _ in range(rng.randint(1, 10)):
        i = rng.randrange(len(b))
        b[i] = rng.choice(b"(){}[]<>=':#+-0123456789 \nxend")
    return b.decode("latin-1")


GENERATORS = [gen_grid, gen_image_list, gen_picture, gen_nesting, gen_collection, gen_many_strings,
              gen_many_controls, gen_random_tree, gen_random_tree, gen_mutant, gen_mutant]
LINE = re.compile(r"^(.*)\t(.*)\t(\d+) cpu ms\t(\d+) MB$")


def run_batch(runner, paths, cpu_seconds, limit_mb):
    """Loads the files in one process; the process ends when it has used
    cpu_seconds of processor time. Gives its output, its error output and
    what went wrong ("" when nothing did)."""
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:quarantine_size_mb=16")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    def limit():
        cpu = int(cpu_seconds) + 1
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu + 5))
        if limit_mb:
            size = int(limit_mb) << 20
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
    try:
        # (A loader that waits uses no processor time: a minute of wall
        # time, or the batch's processor time when that is more.)
        p = subprocess.run([runner] + paths, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=env, preexec_fn=limit, timeout=max(60, cpu_seconds))
    except subprocess.TimeoutExpired as e:
        return e.stdout or b"", e.stderr or b"", "wall time limit"
    if any(mark in p.stderr for mark in SANITIZER_MARKS):
        return p.stdout, p.stderr, "sanitizer"
    if p.returncode == -signal.SIGXCPU:
        return p.stdout, p.stderr, "processor time limit"
    if p.returncode != 0:
        return p.stdout, p.stderr, "exit %d" % p.returncode
    return p.stdout, p.stderr, ""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cases", type=int, default=200)
    ap.add_argument("--seconds", type=float, default=0, help="start no new batch after this many seconds (0: no limit)")
    ap.add_argument("--batch", type=int, default=20)
    ap.add_argument("--max-cpu-seconds", type=float, default=10.0,
                    help="processor seconds one file may take (over ten times the slowest file of seed 1, under a second)")
    ap.add_argument("--max-mb", type=float, default=1024, help="peak resident memory of a process")
    ap.add_argument("--address-limit-mb", type=float, default=0, help="address-space limit of the loader (0: none)")
    ap.add_argument("--save", default="", help="folder for the descriptions of findings")
    ap.add_argument("--keep", default="", help="write the generated descriptions here instead of a temporary folder")
    args = ap.parse_args()
    args.runner = os.path.abspath(args.runner)

    rng = random.Random(args.seed)
    findings = []
    counts = {}
    slowest = (0, "")
    peak = 0
    start = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="fuzz_forms_") as tmp:
        work = args.keep or tmp
        os.makedirs(work, exist_ok=True)
        done = 0
        while done < args.cases and not (args.seconds and time.monotonic() - start > args.seconds):
            paths = []
            for i in range(done, min(done + args.batch, args.cases)):
                gen = rng.choice(GENERATORS)
                path = os.path.join(work, "case%06d_%s.sfm" % (i, gen.__name__[4:]))
                with open(path, "w", encoding="utf-8") as f:
                    f.write(gen(rng))
                paths.append(path)
            done += len(paths)
            pending = [paths]
            while pending:
                batch = pending.pop()
                out, err, failure = run_batch(args.runner, batch, args.max_cpu_seconds * len(batch) + 30,
                                              args.address_limit_mb)
                seen = set()
                for line in out.decode("utf-8", "replace").splitlines():
                    m = LINE.match(line)
                    if not m:
                        continue
                    path, outcome, ms, mb = m.group(1), m.group(2), int(m.group(3)), int(m.group(4))
                    seen.add(path)
                    kind = "loaded" if outcome == "loaded" else "refused"
                    counts[kind] = counts.get(kind, 0) + 1
                    peak = max(peak, mb)
                    if ms > slowest[0]:
                        slowest = (ms, path)
                    if ms > args.max_cpu_seconds * 1000 or mb > args.max_mb:
                        findings.append((path, "%d cpu ms, %d MB: %s" % (ms, mb, outcome[:200])))
                if failure:
                    rest = [p for p in batch if p not in seen]
                    if len(batch) > 1 and rest:
                        # Run the files the process did not finish one by one.
                        pending += [[p] for p in rest]
                    else:
                        findings.append((batch[0], failure))
                        sys.stdout.write(err.decode("utf-8", "replace")[-3000:])
        # Saved before the temporary folder goes.
        for path, what in findings:
            print("finding: %s: %s" % (os.path.basename(path), what))
            if args.save and os.path.exists(path):
                os.makedirs(args.save, exist_ok=True)
                with open(path, "rb") as src, open(os.path.join(args.save, os.path.basename(path)), "wb") as dst:
                    dst.write(src.read())
    elapsed = time.monotonic() - start
    print("seed %d: %d descriptions in %.0f s (%s); slowest %.2f processor s (%s); peak memory %d MB; %d findings"
          % (args.seed, done, elapsed, ", ".join("%s %d" % kv for kv in sorted(counts.items())),
             slowest[0] / 1000, os.path.basename(slowest[1]), peak, len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
