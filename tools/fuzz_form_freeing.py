#!/usr/bin/env python3
"""Freeing controls and forms whose going sets off events, run by the script runner.

Each case frees one thing of a shown form: a focused control, the panel it
is on, a page control's active sheet or the page control, a view (with a
selected item) or its selected item, the form (owned by another form or
owning one). An event that its going may set off is bound to a handler:
another control's OnEnter or OnExit, the panel's, the page control's
OnChange or OnChanging, a view's OnChange, OnSelectItem or OnDeletion, the
form's OnDestroy, OnDeactivate, OnHide or OnExit. The handler frees what is
being freed, its parent, its page control or view, its form, the sender,
another form, or deletes items, and then uses what it freed. The freeing
is done by a statement of the script, by a button's click handler, by a
timer's handler while the form is shown modally (its window active, so the
focus moves), or by a handler of the form's own while it waits modally
(its OnResize as it shows, OnShow, OnActivate, OnPaint, or its OnHide as
its timer hides or closes it). Each modal wait must end (the timer gives a
modal result, or hides or closes the form, at last); one that goes on past
a minute of the clock is a finding.

Every combination of what is freed, the event and the handler's action is
made in each of the three ways (--all), or a random draw of them (--cases).
A case may end normally or with a run-time error: both are fine. A signal,
a sanitizer report, a run over --cpu-seconds of processor time, or an
error the runner does not report as a script's error is a finding; findings
are saved and make the exit status 1.

    fuzz_form_freeing.py --runner build/bin/scriptrun [--all | --cases N]
                         [--seed N] [--jobs J] [--cpu-seconds T] [--save DIR]
"""
import argparse
import concurrent.futures
import itertools
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:",
                   b"Invalid read of size", b"Invalid write of size", b"Invalid free()")

# What is freed: the statements that make it (on the form f, with o
# another form), the statement that frees it (V is the form's name for it),
# and the events its going may set off: (the control that has the event,
# the event, its handler's signature).
FOCUSED = ("p := TPanel.Create(f); p.Parent := f; p.Width := 200; p.Height := 150; "
           "a := TListBox.Create(f); a.Parent := p; a.Items.Add('x'); "
           "b := TEdit.Create(f); b.Parent := f; b.Top := 200; a.SetFocus")
FOCUS_EVENTS = [("b", "OnEnter", "Sender"), ("b", "OnExit", "Sender"), ("p", "OnExit", "Sender"),
                ("p", "OnEnter", "Sender"), ("f", "OnDeactivate", "Sender")]
SHEETS = ("p := TPanel.Create(f); p.Parent := f; p.Width := 300; p.Height := 200; "
          "a := TPageControl.Create(f); a.Parent := p; n := TTabSheet.Create(f); n.PageControl := a; "
          "m := TTabSheet.Create(f); m.PageControl := a; b := TEdit.Create(f); b.Parent := n; "
          "a.ActivePage := n; b.SetFocus")
SHEET_EVENTS = [("a", "OnChange", "Sender"), ("a", "OnChanging", "Sender; var Allow"), ("b", "OnExit", "Sender"),
                ("f", "OnDeactivate", "Sender")]
TREE = ("p := TPanel.Create(f); p.Parent := f; p.Width := 300; p.Height := 200; "
        "a := TTreeView.Create(f); a.Parent := p; n := a.Items.Add(nil, 'z'); m := a.Items.AddChild(n, 'y'); "
        "a.Items.AddChild(m, 'x'); a.Items.Add(nil, 'w'); b := TEdit.Create(f); b.Parent := f; b.Top := 220; "
        "a.Selected := m; a.SetFocus")
TREE_EVENTS = [("a", "OnChange", "Sender, Node"), ("a", "OnChanging", "Sender, Node; var Allow"),
               ("a", "OnDeletion", "Sender, Node"), ("a", "OnExit", "Sender"), ("b", "OnEnter", "Sender"),
               ("a", "OnCollapsed", "Sender, Node")]
LIST = ("p := TPanel.Create(f); p.Parent := f; p.Width := 300; p.Height := 200; "
        "a := TListView.Create(f); a.Parent := p; a.ViewStyle := vsReport; a.Columns.Add; a.MultiSelect := True; "
        "n := a.Items.Add; n.Caption := 'n'; m := a.Items.Add; m.Caption := 'm'; a.Items.Add.Caption := 'l'; "
        "b := TEdit.Create(f); b.Parent := f; b.Top := 220; m.Selected := True; a.SetFocus")
LIST_EVENTS = [("a", "OnSelectItem", "Sender, Item, Selected"), ("a", "OnDeletion", "Sender, Item"),
               ("a", "OnExit", "Sender"), ("b", "OnEnter", "Sender")]
FORM = ("a := TEdit.Create(f); a.Parent := f; p := TPanel.Create(f); p.Parent := f; p.Top := 40; "
        "b := TEdit.Create(f); b.Parent := p; a.SetFocus")
FORM_EVENTS = [("f", "OnDestroy", "Sender"), ("f", "OnDeactivate", "Sender"), ("f", "OnHide", "Sender"),
               ("a", "OnExit", "Sender"), ("o", "OnActivate", "Sender"), ("b", "OnExit", "Sender")]

VICTIMS = [
    ("focused control", FOCUSED, "a", FOCUS_EVENTS),
    ("its panel", FOCUSED, "p", FOCUS_EVENTS),
    ("active sheet", SHEETS, "n", SHEET_EVENTS),
    ("other sheet", SHEETS, "m", SHEET_EVENTS),
    ("page control", SHEETS, "a", SHEET_EVENTS),
    ("page control's panel", SHEETS, "p", SHEET_EVENTS),
    ("selected node", TREE, "m", TREE_EVENTS),
    ("node above the selected one", TREE, "n", TREE_EVENTS),
    ("tree", TREE, "a", TREE_EVENTS),
    ("tree's panel", TREE, "p", TREE_EVENTS),
    ("selected item", LIST, "m", LIST_EVENTS),
    ("list view", LIST, "a", LIST_EVENTS),
    ("list view's panel", LIST, "p", LIST_EVENTS),
    ("form", FORM, "f", FORM_EVENTS),
    ("form's owner", FORM, "g", FORM_EVENTS),
]

# What the handler does: V is what is freed, Vp its parent (captured
# before), A and P the control and panel of the setup, Self its form,
# Other another form.
ACTIONS = [
    "V.Free;",
    "Vp.Free;",
    "A.Free;",
    "P.Free;",
    "Sender.Free;",
    "Sender.Parent.Free;",
    "Self.Free;",
    "Self.Owner.Free;",
    "Other.Free;",
    "B.Free;",
    "A.Items.Clear;",
    "N.Delete;",
    "M.Delete;",
    "Self.Release;",
    "Self.Close;",
    "B.SetFocus;",
    "A.SetFocus;",
    "V.Tag := 1;",
    "Sender.Tag := 1;",
    "Allow := False;",
]


def node_deletes(setup, victim):
    """The victim is an item, deleted rather than freed."""
    return setup in (TREE, LIST) and victim in ("n", "m")


def fits(action, signature):
    if "Allow" in action and "Allow" not in signature:
        return False
    return True


# The form's own events whose handler frees while it waits modally, and
# what the timer does to end the wait.
OWN_EVENTS = ["OnResize", "OnShow", "OnActivate", "OnPaint", "OnHide"]
OWN_ENDS = ["ModalResult := mrOk", "Hide", "Close", "Visible := False"]


OWN_HIDES = ["", "", "Hide;", "Close;", "Visible := False;", "Release;"]


def make_case(victim, event, action, second_action, way, own_event="OnShow", own_end="Hide", own_hide=""):
    name, setup, v, events = victim
    control, event_name, signature = event
    body = action + ("\n  " + second_action if second_action else "")
    unit = "{$FORM TFfForm, Ff.dfm}\nvar V, Vp, A, B, P, N, M, Other, Ticks, Way;\n"
    unit += "procedure H(%s);\nbegin\n  %s\nend;\n" % (signature, body)
    free = "V.Delete" if node_deletes(setup, v) else "V.Free"
    # The form's own handler may hide or close it too, once.
    hides = ("if Ticks >= 0 then begin Ticks := -100; try %s except end; end;\n  " % own_hide) if own_hide else ""
    unit += "procedure Frees(Sender);\nbegin\n  %s%s;\nend;\n" % (hides if way == "own" else "", free)
    if way == "own":
        # The form's own handler frees; the timer ends the wait.
        unit += ("procedure Tick(Sender);\nbegin\n  Ticks := Ticks + 1;\n  if Ticks > 4 then\n    %s;\n"
                 "end;\nbegin\nend\n") % own_end
    else:
        unit += ("procedure Tick(Sender);\nbegin\n  Ticks := Ticks + 1;\n  if Ticks = 2 then\n    %s\n"
                 "  else if Ticks > 6 then\n    ModalResult := mrOk;\nend;\nbegin\nend\n") % (free + ";")
    lines = ["uses Ff;", "var f, g, o, p, a, b, n, m, t, c, v, vp;", "begin",
             "  g := TFfForm.Create(nil);", "  o := TFfForm.Create(nil);",
             "  f := TFfForm.Create(g);", "  f.Other := o; o.Other := f; f.Ticks := 0;",
             "  f.Show;", "  %s;" % setup,
             "  v := %s;" % v]
    lines.append("  try vp := v.Parent; except vp := nil; end;" if v not in ("f", "g") else "  vp := nil;")
    lines.append("  f.V := v; f.Vp := vp; f.A := a; f.B := b; f.P := p; f.N := n; f.M := m;")
    lines.append("  g.V := v; o.V := v;")
    holder = {"f": "f", "o": "o"}.get(control, "f")
    lines.append("  %s.%s := 'H';" % (control if control not in ("f", "o") else holder, event_name))
    if way == "statement":
        lines.append("  try %s; except WriteLn('free: ' + LastExceptionMessage); end;"
                     % ("v.Delete" if node_deletes(setup, v) else "v.Free"))
    elif way == "click":
        lines.append("  c := TButton.Create(o); c.Parent := o; c.OnClick := 'Frees'; o.V := v;")
        lines.append("  try c.Click; except WriteLn('click: ' + LastExceptionMessage); end;")
    elif way == "own":
        # (Sized anew while hidden, the form is told of its size as it shows.)
        lines.append("  f.Hide; f.Width := f.Width + 9; f.%s := 'Frees'; t := TTimer.Create(f); t.Interval := 5; "
                     "t.OnTimer := 'Tick'; t.Enabled := True;" % own_event)
        lines.append("  try f.ShowModal; except WriteLn('modal: ' + LastExceptionMessage); end;")
    else:
        lines.append("  f.Hide; t := TTimer.Create(f); t.Interval := 5; t.OnTimer := 'Tick'; t.Enabled := True;")
        lines.append("  try f.ShowModal; except WriteLn('modal: ' + LastExceptionMessage); end;")
    lines.append("  try f.Tag := 1; except end;")
    lines.append("  try g.Free; except end;")
    lines.append("  try o.Free; except end;")
    lines.append("  WriteLn('end');")
    lines.append("end")
    return unit, "\n".join(lines) + "\n"


FORM_FILE = """object FfForm: TFfForm
  Left = 10
  Top = 10
  Width = 420
  Height = 320
end
"""


def limit(cpu_seconds):
    def set_limits():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds + 1))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return set_limits


def run_case(args, unit, script):
    """None when the case ended well, else what went wrong; and the error output."""
    work = tempfile.mkdtemp(prefix="fzfree")
    try:
        for name, text in (("Ff.pas", unit), ("Ff.dfm", FORM_FILE), ("case.pas", script)):
            with open(os.path.join(work, name), "w") as fh:
                fh.write(text)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        env.setdefault("XDG_RUNTIME_DIR", work)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        try:
            # (A wait uses no processor time: a minute of the clock bounds it.)
            p = subprocess.run([os.path.abspath(args.runner), os.path.join(work, "case.pas")], cwd=work, env=env,
                               capture_output=True, preexec_fn=limit(args.cpu_seconds),
                               timeout=max(60, args.cpu_seconds))
        except subprocess.TimeoutExpired as e:
            return "a modal wait never ended (a minute of the clock)", e.stderr or b""
        err = p.stderr
        if p.returncode < 0:
            sig = -p.returncode
            what = "processor time" if sig in (signal.SIGXCPU, signal.SIGKILL) else signal.Signals(sig).name
            return "signal %s" % what, err
        if any(mark in err for mark in SANITIZER_MARKS):
            return "sanitizer report", err
        if p.returncode not in (0, 1):
            return "exit status %d" % p.returncode, err
        if p.returncode == 1 and b"RUNTIME ERROR" not in err and b"File library" not in err:
            return "an error that is no script's error", err
        return None, err
    finally:
        shutil.rmtree(work, ignore_errors=True)


def all_cases(rng):
    for victim in VICTIMS:
        for event in victim[3]:
            for action in ACTIONS:
                if not fits(action, event[2]):
                    continue
                for way in ("statement", "click", "modal", "own"):
                    # A use of what was freed after the action, now and then.
                    second = rng.choice(["", "", "V.Tag := 2;", "Sender.Tag := 2;", "A.Tag := 2;"])
                    yield (victim, event, action, second, way, rng.choice(OWN_EVENTS), rng.choice(OWN_ENDS),
                           rng.choice(OWN_HIDES))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--cases", type=int, default=300)
    ap.add_argument("--cpu-seconds", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--save")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    cases = list(all_cases(rng))
    if not args.all:
        cases = rng.sample(cases, min(args.cases, len(cases)))
    findings = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {}
        for i, (victim, event, action, second, way, own_event, own_end, own_hide) in enumerate(cases):
            unit, script = make_case(victim, event, action, second, way, own_event, own_end, own_hide)
            if way == "own":
                way = "%s while it waited (%s ends it)" % (own_event, own_end)
            futures[pool.submit(run_case, args, unit, script)] = (i, victim, event, action, way, unit, script)
        for fut in concurrent.futures.as_completed(futures):
            i, victim, event, action, way, unit, script = futures[fut]
            what, err = fut.result()
            if not what:
                continue
            findings += 1
            print("case %d (%s freed by %s; %s.%s does %s): %s" % (i, victim[0], way, event[0], event[1], action, what))
            for line in err.decode("utf-8", "replace").strip().splitlines()[:12]:
                print("    " + line)
            if args.save:
                base = os.path.join(args.save, "case%05d" % i)
                os.makedirs(base, exist_ok=True)
                for name, text in (("Ff.pas", unit), ("Ff.dfm", FORM_FILE), ("case.pas", script)):
                    with open(os.path.join(base, name), "w") as fh:
                        fh.write(text)
                with open(os.path.join(base, "stderr.txt"), "wb") as fh:
                    fh.write(err)
    print("%d cases, %d findings (seed %d)" % (len(cases), findings, args.seed))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
