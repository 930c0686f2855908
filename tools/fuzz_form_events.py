#!/usr/bin/env python3
"""Hostile event handlers for script forms, run by the script runner.

Each case is a form unit and a script: the script makes a form (owned by
another form or by none, shown or not), a control of some class on it or on
a panel (owned by the form, the panel or another form), gives the control items, binds one of the control's events (or of
the form) to a handler of the unit, and raises the event with a statement
(one or two); another event of the control may be bound to a handler of
its own. The handler does what authors should not: it frees the
sender, its parent, its owner, its form, the form's owner or another form,
clears or deletes items (the node it was given among them), raises its own
event again (without end, or a few times), sets its var arguments, and uses
what it freed. Some cases raise the event from a timer while the form is
shown modally, so that Qt's own event handling runs around the handler.

With --kind focus, each case is a form with two panels, a control on each
and an edit beside them, whose OnEnter and OnExit (of the controls and of
the panels) free, hide, disable or move (give another parent) the control
left, the one entered or their panels, move the focus again or show
another form modally; a timer of the modal form moves the focus (SetFocus,
ActiveControl) through them. With --kind keys (on a display with a window
manager: run it under tests/ide_window_manager/run_with_openbox.sh, with
xdotool installed), the same forms, or forms where nothing takes the focus
(no control, a label and a disabled button, hidden controls), are shown
modally, beside a form shown from the modal one (modeless) or from an
OnExit (modally), and the dialog keys (Tab, Shift+Tab, Return, Escape, the
arrows, Ctrl+Tab ...) are typed as the user's keyboard types them, to
whichever window the window manager made active; the script ends once the
keys are typed.

With --kind closing, each case is three forms (owned by none, by each
other, or by a button on a panel of one, which the main block, an
OnDestroy or a timer frees) whose OnClose sets the close action (caFree among others) and may
release, free or close a form or ask a question (another form shown
modally), and whose OnDestroy shows its form or another modally, makes a
form (shows it, asks with it, frees or leaves it), releases, closes or
frees itself, the other form or its owner; timers end the modal waits by a
modal result, closing, releasing, freeing or hiding the form. The main
block closes, releases, frees, shows and shows modally the forms, and
leaves some made for the run's end, where their OnDestroy runs. Besides
the findings below, a form whose OnDestroy ran twice is one.

With --kind modal, each case is a form shown modally whose own handlers
(OnResize as it shows and as it is sized, OnShow, OnHide, OnActivate,
OnPaint, its timers) hide it (Visible := False, Hide, Close, Release), free
it or the panel on it, show it again, set its ModalResult, size it, or show
another form; some are shown first (Show, with such an OnResize) and shown
modally after. Every wait must end: a form hidden, closed, freed or given a
modal result ends it, and the timer does one of these at last; a wait that
goes on past a minute of the clock is a finding ("a modal wait never
ended"). Kinds joined with "," take turns (--kind closing,modal).

A case may end normally or with a run-time error: both are fine. A signal,
a sanitizer report, a run that takes more than --cpu-seconds of processor
time, or an error the runner does not report as a script's error (its
output has no "RUNTIME ERROR" nor "File library" before an exit status of
1) is a finding; findings are saved (the unit, its form file and the
script) and make the exit status 1. Times are processor time, which a busy
machine does not change: the verdict is the same however loaded the machine
is.

    fuzz_form_events.py --runner build/bin/scriptrun [--seed N] [--cases N]
                        [--seconds S] [--cpu-seconds T] [--jobs J]
                        [--stack-kb KB] [--save DIR] [--list]
                        [--kind events|focus|keys|closing|modal[,...]]

--stack-kb runs the runner with that native stack (as ulimit -s does).
--valgrind runs the runner under valgrind's memcheck, which also sees Qt's
own code read an object a handler freed (a sanitizer watches only the code
built with it); its reports are findings too.
--list prints the events, handler actions and triggers the cases draw from.
The same seed gives the same cases in the same order.
"""
import argparse
import concurrent.futures
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:",
                   b"Invalid read of size", b"Invalid write of size", b"Invalid free()")

# The arguments an event passes after the sender, as the handler declares
# them (var arguments last).
SIGNATURES = {
    "notify": "Sender",
    "node": "Sender, Node",
    "node_allow": "Sender, Node; var Allow",
    "select_item": "Sender, Item, Selected",
    "compare": "Sender, Item1, Item2, Data; var Compare",
    "deletion": "Sender, Item",
    "allow": "Sender; var Allow",
    "select_cell": "Sender, ACol, ARow; var Allow",
    "close": "Sender; var Action",
    "close_query": "Sender; var Allow",
    "key_press": "Sender; var Key",
    "edited": "Sender, Item; var S",
    "up_down_click": "Sender, Button",
    "draw_item": "Sender, Index, Rect, State",
    "measure_item": "Sender, Index; var Height",
    "draw_cell": "Sender, ACol, ARow, Rect, State",
    "data": "Sender, Index; var Data",
    "custom_draw_item": "Sender, Item, State; var DefaultDraw",
    "draw_panel": "Sender, Panel, Rect",
    "start_drag": "Sender; var DragObject",
    "end_drag": "Sender, Target, X, Y",
}

PANEL_ITEMS = ""
TREE_ITEMS = ("n := a.Items.Add(nil, 'z'); m := a.Items.AddChild(n, 'y'); a.Items.AddChild(m, 'x'); "
              "a.Items.AddChild(n, 'w'); m := a.Items.Add(nil, 'v'); a.Items.AddChild(m, 'u')")
LIST_ITEMS = ("a.ViewStyle := vsReport; a.Columns.Add; a.MultiSelect := True; "
              "for i := 0 to 5 do a.Items.Add.Caption := Chr(70 - i); n := a.Items[0]; m := a.Items[3]")
STRING_ITEMS = "a.Items.Add('one'); a.Items.Add('two'); a.Items.Add('three')"
LINES = "a.Lines.Add('one'); a.Lines.Add('two')"
PAGES = ("n := TTabSheet.Create(f); n.PageControl := a; m := TTabSheet.Create(f); m.PageControl := a; "
         "i := TTabSheet.Create(f); i.PageControl := a")
TABS = "a.Tabs.Add('one'); a.Tabs.Add('two'); a.Tabs.Add('three')"
# Focus moves only in a window that is active: these run while the form
# is shown modally (the handler of a timer runs them, once the window is
# up), after a step that gives the focus to a (OnExit) or to b (OnEnter).
FOCUS = ["a.SetFocus", "b.SetFocus", "f.ActiveControl := a", "f.ActiveControl := b", "a.Visible := False",
         "a.Enabled := False", "b.SetFocus; a.SetFocus", "a.SetFocus; b.SetFocus", "a.Parent := nil", "a.Free"]
FOCUS_EVENTS = ("OnEnter", "OnExit")
# Events Qt raises as it paints or lays out: they run while the form is
# shown modally (painting asks them again and again).
LOOP_EVENTS = ("OnTimer",)
PAINT_EVENTS = ("OnDrawItem", "OnMeasureItem", "OnDrawCell", "OnPaint", "OnData", "OnCustomDrawItem",
                "OnDrawPanel")
REPAINT = ["a.Repaint", "a.Invalidate", "a.Width := a.Width + 1", "a.Items.Add('x')", "a.Tag := 0"]

# Class, what it gets before, its events with their signatures and the
# statements that raise each.
CONTROLS = [
    ("TButton", "", [("OnClick", "notify", ["a.Click"]), ("OnEnter", "notify", FOCUS), ("OnExit", "notify", FOCUS)]),
    ("TEdit", "a.Name := 'Ed'; a.Text := 'Ed'",
     [("OnChange", "notify", ["a.Text := 'x'", "a.Name := 'Zz'", "a.Clear", "a.SelText := 'q'", "a.Text := ''"]),
      ("OnEnter", "notify", FOCUS), ("OnExit", "notify", FOCUS)]),
    ("TMaskEdit", "a.Text := 'm'", [("OnChange", "notify", ["a.Text := 'x'", "a.Clear"])]),
    ("TLabeledEdit", "a.Name := 'Le'; a.Text := 'Le'", [("OnChange", "notify", ["a.Text := 'x'", "a.Name := 'Zz'"])]),
    ("TMemo", LINES,
     [("OnChange", "notify", ["a.Lines.Add('x')", "a.Lines.Clear", "a.Text := 'y'", "a.Lines.Delete(0)",
                              "a.Lines[0] := 'z'", "a.Lines.Insert(0, 'w')", "a.Clear"]),
      ("OnExit", "notify", FOCUS), ("OnEnter", "notify", FOCUS)]),
    ("TRichEdit", LINES, [("OnChange", "notify", ["a.Lines.Add('x')", "a.Lines.Clear", "a.Text := 'y'",
                                                  "a.Lines.Delete(0)"])]),
    ("TComboBox", STRING_ITEMS + "; a.ItemIndex := 0",
     [("OnChange", "notify", ["a.Text := 'x'", "a.Items.Clear; a.Text := 'y'"]), ("OnEnter", "notify", FOCUS),
      ("OnExit", "notify", FOCUS)]),
    ("TListBox", STRING_ITEMS, [("OnExit", "notify", FOCUS), ("OnEnter", "notify", FOCUS)]),
    ("TCheckListBox", STRING_ITEMS,
     [("OnClickCheck", "notify", ["a.Items.Add('x')", "a.Items.Insert(0, 'y')", "a.Items.Text := 'p'#13'q'",
                                  "a.Sorted := True"])]),
    ("TTrackBar", "", [("OnChange", "notify", ["a.Position := 5", "a.Max := 2; a.Position := 9", "a.Min := 3"])]),
    ("TScrollBar", "", [("OnChange", "notify", ["a.Position := 5", "a.Min := 30"])]),
    ("TSpinEdit", "", [("OnChange", "notify", ["a.Value := 3", "a.MaxValue := 2; a.Value := 5"])]),
    ("TPageControl", PAGES, [("OnChange", "notify", ["n.Free", "n.PageControl := nil", "n.TabVisible := False",
                                                     "a.ActivePageIndex := 1", "a.ActivePage := m"]),
                             ("OnChanging", "allow", ["n.Free", "n.PageControl := nil", "a.ActivePageIndex := 2"])]),
    # Setters that raise the control's own events.
    ("TCheckBox", "", [("OnClick", "notify", ["a.Checked := True", "a.Checked := True; a.Checked := False"])]),
    ("TRadioButton", "", [("OnClick", "notify", ["a.Checked := True"])]),
    ("TRadioGroup", "a.Items.Add('x'); a.Items.Add('y')",
     [("OnClick", "notify", ["a.ItemIndex := 1", "a.ItemIndex := 0; a.ItemIndex := 1"])]),
    ("TComboBox", STRING_ITEMS, [("OnChange", "notify", ["a.ItemIndex := 1", "a.ItemIndex := 2; a.Items.Delete(2)"])]),
    ("TListBox", STRING_ITEMS, [("OnClick", "notify", ["a.ItemIndex := 1", "a.ItemIndex := 2; a.Items.Clear"])]),
    ("TCheckListBox", STRING_ITEMS, [("OnClickCheck", "notify", ["a.Checked[1] := True"])]),
    ("TTabControl", TABS, [("OnChange", "notify", ["a.TabIndex := 1", "a.TabIndex := 2; a.Tabs.Delete(2)"]),
                           ("OnChanging", "allow", ["a.TabIndex := 1", "a.Tabs.Clear"])]),
    ("TDateTimePicker", "", [("OnChange", "notify", ["a.Date := 40000", "a.Time := 0.5"])]),
    ("TStringGrid", "a.RowCount := 5; a.ColCount := 5",
     [("OnSelectCell", "select_cell", ["a.Row := 2", "a.Col := 3", "a.RowCount := 1", "a.FixedRows := 0; a.Row := 0",
                                       "a.Row := 3; a.RowCount := 2"])]),
    ("TPanel", PANEL_ITEMS, [("OnResize", "notify", ["a.Width := 77", "a.Height := 33", "a.Align := alClient",
                                                     "a.SetBounds(1, 2, 90, 40)"])]),
    ("TScrollBox", "", [("OnResize", "notify", ["a.Width := 70", "a.Align := alTop"])]),
    ("TListBox", STRING_ITEMS + "; a.Style := lbOwnerDrawFixed",
     [("OnDrawItem", "draw_item", REPAINT), ("OnClick", "notify", ["a.Tag := 0"])]),
    ("TListBox", STRING_ITEMS + "; a.Style := lbOwnerDrawVariable",
     [("OnMeasureItem", "measure_item", REPAINT), ("OnDrawItem", "draw_item", REPAINT)]),
    ("TListBox", "a.Style := lbVirtual; a.Count := 30", [("OnData", "data", ["a.Repaint", "a.Count := 3",
                                                                             "a.Items[2] := 'x'"])]),
    ("TComboBox", STRING_ITEMS + "; a.Style := csOwnerDrawFixed", [("OnDrawItem", "draw_item", REPAINT)]),
    ("TStringGrid", "a.DefaultDrawing := False", [("OnDrawCell", "draw_cell", ["a.Repaint", "a.RowCount := 2",
                                                                                "a.Cells[1, 1] := 'x'"])]),
    ("TPaintBox", "a.Width := 80; a.Height := 60", [("OnPaint", "notify", ["a.Repaint", "a.Invalidate"])]),
    ("TStatusBar", "a.Panels.Add; a.Panels[0].Style := psOwnerDraw; a.Panels[0].Width := 90",
     [("OnDrawPanel", "draw_panel", ["a.Repaint", "a.Panels.Add"])]),
    ("TTreeView", TREE_ITEMS + "; a.FullExpand", [("OnCustomDrawItem", "custom_draw_item", ["a.Repaint", "a.FullCollapse"])]),
    ("TListView", LIST_ITEMS, [("OnCustomDrawItem", "custom_draw_item", ["a.Repaint", "a.Items.Add.Caption := 'x'"])]),
    ("TTimer", "a.Interval := 1", [("OnTimer", "notify", ["a.Enabled := True", "a.Enabled := True; a.Interval := 2"])]),
    ("TPanel", "", [("OnStartDrag", "start_drag", ["a.BeginDrag(True)", "a.BeginDrag(True); a.EndDrag(True)"]),
                    ("OnEndDrag", "end_drag", ["a.BeginDrag(True); a.EndDrag(False)",
                                               "a.BeginDrag(True); a.EndDrag(True)"])]),
    ("TTreeView", TREE_ITEMS,
     [("OnChange", "node", ["a.Selected := n", "n.Selected := True", "n.Focused := True",
                            "a.Selected := n; m.Selected := True", "a.Selected := n; a.Selected := nil",
                            "a.Selected := n; n.Delete", "a.Items[2].Selected := True; n.DeleteChildren",
                            "a.Selected := m; a.Items.Clear"]),
      ("OnChanging", "node_allow", ["a.Selected := n", "m.Selected := True", "a.Selected := n; a.Selected := m"]),
      ("OnExpanding", "node_allow", ["n.Expand(False)", "n.Expand(True)", "a.FullExpand", "n.Expanded := True",
                                     "a.Items[2].MakeVisible"]),
      ("OnExpanded", "node", ["n.Expand(True)", "a.FullExpand", "m.Expanded := True"]),
      ("OnCollapsing", "node_allow", ["a.FullExpand; n.Collapse(True)", "a.FullExpand; a.FullCollapse",
                                      "n.Expand(True); n.Expanded := False"]),
      ("OnCollapsed", "node", ["a.FullExpand; a.FullCollapse", "n.Expand(False); n.Collapse(False)"]),
      ("OnCompare", "compare", ["a.AlphaSort", "a.CustomSort(nil, 0)", "n.AlphaSort(True)",
                                "a.CustomSort(nil, 1, True)"]),
      ("OnDeletion", "deletion", ["a.Items.Clear", "n.Delete", "n.DeleteChildren", "a.Items.Delete(m)"])]),
    ("TListView", LIST_ITEMS,
     [("OnSelectItem", "select_item", ["n.Selected := True", "a.Selected := n", "a.SelectAll",
                                       "a.SelectAll; a.ClearSelection", "n.Selected := True; n.Delete",
                                       "a.SelectAll; a.Items.Clear", "a.SelectAll; m.Delete",
                                       "n.Selected := True; m.Selected := True"]),
      ("OnCompare", "compare", ["a.AlphaSort", "a.CustomSort(nil, 0)", "a.SelectAll; a.AlphaSort"]),
      ("OnDeletion", "deletion", ["a.Items.Clear", "n.Delete", "a.Items.Delete(0)", "a.SelectAll; a.Items.Clear"])]),
]

# The form's own events (a is the form then).
FORM_EVENTS = [
    ("OnResize", "notify", ["f.Show; f.Width := 410", "f.Show; f.ClientHeight := 200",
                            "f.Show; f.SetBounds(5, 5, 300, 300)"]),
    ("OnShow", "notify", ["f.Show", "f.Visible := True"]),
    ("OnHide", "notify", ["f.Show; f.Hide", "f.Show; f.Visible := False"]),
    ("OnClose", "close", ["f.Show; f.Close"]),
    ("OnCloseQuery", "close_query", ["f.Show; f.Close"]),
    ("OnActivate", "notify", ["f.Show; f.SetFocus", "f.Show; o.Show; f.SetFocus"]),
    ("OnDeactivate", "notify", ["f.Show; f.SetFocus; o.Show; o.SetFocus"]),
    ("OnDestroy", "notify", ["f.Free", "g.Free"]),
]

# What a handler does, as statements on Sender (the control, or the form),
# Node and Item (its arguments), Self (the form whose script runs), Other
# (another form), A (the control). {again} is the statement that raised
# the event, on Sender.
ACTIONS = [
    "Sender.Free;",
    "Sender.Parent.Free;",
    "Sender.Owner.Free;",
    "Self.Free;",
    "Self.Owner.Free;",
    "Other.Free;",
    "Self.Release;",
    "Self.Close;",
    "Self.Hide;",
    "A.Free;",
    "A.Parent.Free;",
    "Sender.Items.Clear;",
    "Sender.Items[0].Delete;",
    "Sender.Items.Delete(0);",
    "Sender.Lines.Clear;",
    "Sender.Lines.Delete(0);",
    "Sender.Tabs.Clear;",
    "Node.Delete;",
    "Node.DeleteChildren;",
    "Node.Parent.Delete;",
    "Item.Delete;",
    "Sender.Items.Add(nil, 'new');",
    "Sender.Items.Add.Caption := 'new';",
    "Sender.Selected := nil;",
    "Sender.FullExpand;",
    "Sender.AlphaSort;",
    "Sender.Visible := False;",
    "Sender.Parent := nil;",
    "Sender.Parent := Self;",
    "Sender.Enabled := False;",
    "Sender.SetFocus;",
    "Allow := False;",
    "Compare := -1;",
    "Count := Count + 1; if Count < 4 then begin {again}; end;",
    "{again};",
    "Sender.Tag := Sender.Tag + 1;",
    "Node.Text := Node.Text + '!';",
    "Item.Caption := 'c';",
    "Self.Caption := 'x';",
    "Sender.Style := lbStandard;",
    "Sender.Count := 0;",
    "Sender.Canvas.TextOut(0, 0, 'x');",
    "Sender.Repaint;",
    "Data := 'd';",
    "Height := 0;",
    "DefaultDraw := False;",
    "Sender.Panels.Clear;",
    "Sender.RowCount := 1;",
    "Sender.Hide;",
    "Fv.Items.Clear;",
    "Ft.Items.Clear;",
    "Sender.Action := nil;",
    "Sender.Enabled := False;",
    "Self.Release;",
    "Other.Show; Other.Free;",
    "DragObject := nil;",
]

PAIRS_AFTER_FREE = ["Sender.Tag := 1;", "A.Tag := 2;", "Self.Caption := 'after';", "Node.Text := 'after';"]


def fits(statement, signature):
    """The statement names no argument the handler lacks."""
    for name in ("Node", "Item", "Allow", "Compare", "Data", "Height", "DefaultDraw", "DragObject"):
        if re.search(r"\b%s\b" % name, statement) and not re.search(r"\b%s\b" % name, signature):
            return False
    return True


def handler_body(rng, again, signature):
    steps = []
    actions = [a for a in ACTIONS if fits(a, signature)]
    for _ in range(rng.choice([1, 1, 2, 2, 3])):
        steps.append(rng.choice(actions).replace("{again}", again))
    if rng.random() < 0.3:
        steps.append(rng.choice([a for a in PAIRS_AFTER_FREE if fits(a, signature)]))
    body = "\n  ".join(steps)
    if rng.random() < 0.25:
        body = "try\n  " + body + "\n  except\n  end;"
    return body


def in_unit(statement, control):
    """The statement as the unit runs it: the control as control (Sender or
    A), the script's other names as the unit's globals."""
    names = {"a": control, "b": "B", "n": "N", "m": "M", "f": "Self", "o": "Other", "g": "Self.Owner"}
    return re.sub(r"\b([abnmfog])\b(?=\.| *;| *$|\))", lambda mt: names[mt.group(1)], statement)


def make_case(rng):
    """The unit, the form file and the script of one case."""
    form_event = rng.random() < 0.12
    if form_event:
        cls = None
        event, kind, triggers = rng.choice([e for e in FORM_EVENTS if e[2]])
        prepare = ""
    else:
        cls, prepare, events = rng.choice(FILE_CONTROLS if rng.random() < 0.15 else CONTROLS)
        event, kind, triggers = rng.choice(events)
    trigger = rng.choice(triggers)
    second = rng.choice(triggers) if rng.random() < 0.4 else None
    again = in_unit(trigger, "Sender")
    body = handler_body(rng, again, SIGNATURES[kind])
    focus = event in FOCUS_EVENTS
    unit = "{$FORM TFzForm, Fz.dfm}\nvar A, B, N, M, Other, Count, Ticks;\n"
    unit += "procedure H(%s);\nbegin\n  %s\nend;\n" % (SIGNATURES[kind], body)
    # Another event of the control, bound to a handler of its own: the same
    # statement may raise both (a change after its changing, an expansion
    # after its expanding), the second after the first freed or deleted.
    paired = None
    if not form_event and rng.random() < 0.3:
        others = [e for e in events if e[0] != event]
        if others:
            paired, kind2, triggers2 = rng.choice(others)
            body2 = handler_body(rng, in_unit(rng.choice(triggers2), "Sender"), SIGNATURES[kind2])
            unit += "procedure H2(%s);\nbegin\n  %s\nend;\n" % (SIGNATURES[kind2], body2)
    # The timer's steps while the form is up modally: the focus where the
    # event needs it, the statement that raises the event, the end.
    first = "B.SetFocus" if event == "OnEnter" else "A.SetFocus" if event == "OnExit" else "Ticks := Ticks"
    unit += ("procedure Tick(Sender);\nbegin\n  Ticks := Ticks + 1;\n  if Ticks = 2 then begin\n    %s;\n  end\n"
             "  else if Ticks = 3 then begin\n    %s;\n  end\n  else if Ticks > 12 then\n    ModalResult := mrOk;\n"
             "end;\nbegin\nend\n") % (first, in_unit(trigger, "A"))
    owned = rng.random() < 0.3
    shown = rng.random() < 0.7 and not form_event
    on_panel = rng.random() < 0.5
    modal = focus or event in PAINT_EVENTS or event in LOOP_EVENTS or (rng.random() < 0.15 and not form_event)
    lines = ["uses Fz;", "var f, g, o, p, a, b, n, m, i, t;", "begin",
             "  g := TFzForm.Create(nil);",
             "  o := TFzForm.Create(nil);",
             "  f := TFzForm.Create(%s);" % ("g" if owned else "nil"),
             "  f.Other := o; f.Count := 0; f.Ticks := 0;"]
    if shown:
        lines.append("  f.Show;")
    if form_event:
        lines.append("  a := f;")
    else:
        if on_panel:
            lines.append("  p := TPanel.Create(f); p.Parent := f; p.Width := 300; p.Height := 250;")
        if cls.startswith("f."):
            lines.append("  a := %s;" % cls)
        else:
            # Its owner: its form, mostly; else the panel it is on or
            # another form (which frees it with itself, and which its
            # handler may free).
            owner = rng.choice(["f", "f", "f", "p" if on_panel else "o", "o"])
            lines.append("  a := %s.Create(%s); a.Parent := %s;" % (cls, owner, "p" if on_panel else "f"))
        lines.append("  b := TEdit.Create(f); b.Parent := f; b.Top := 260;")
        if prepare:
            lines.append("  %s;" % prepare)
    lines.append("  f.A := a; f.B := b; f.N := n; f.M := m;")
    lines.append("  a.%s := 'H';" % event)
    if paired:
        lines.append("  a.%s := 'H2';" % paired)
    if modal:
        lines.append("  f.Hide; t := TTimer.Create(f); t.Interval := 5; t.OnTimer := 'Tick'; t.Enabled := True;")
        lines.append("  try f.ShowModal; except WriteLn('modal: ' + LastExceptionMessage); end;")
    if not focus:
        lines.append("  try %s; except WriteLn('trigger: ' + LastExceptionMessage); end;" % trigger)
    if second:
        lines.append("  try %s; except WriteLn('again: ' + LastExceptionMessage); end;" % second)
    lines.append("  try a.Tag := 1; except end;")
    if rng.random() < 0.5:
        lines.append("  try f.Free; except end;")
    lines.append("  try g.Free; except end;")
    lines.append("  try o.Free; except end;")
    lines.append("  WriteLn('end');")
    lines.append("end")
    return unit, "\n".join(lines) + "\n"


FORM_FILE = """object FzForm: TFzForm
  Left = 10
  Top = 10
  Width = 420
  Height = 320
  object Fv: TListView
    Left = 300
    Width = 100
    Height = 80
    ViewStyle = vsReport
  end
  object Ft: TTreeView
    Left = 300
    Top = 90
    Width = 100
    Height = 80
  end
  object Fb: TButton
    Left = 300
    Top = 180
    Action = Fa
  end
  object Menu: TMainMenu
    object Fi: TMenuItem
      Caption = 'Item'
    end
  end
  object Fl: TActionList
    object Fa: TAction
      Caption = 'Act'
    end
  end
end
"""

# Controls a form file placed: a script cannot free them, but their events
# can free everything else. (a is one of them; b the form's other control.)
FILE_CONTROLS = [
    ("f.Fi", "", [("OnClick", "notify", ["a.Click"])]),
    ("f.Fa", "", [("OnExecute", "notify", ["a.Execute"]), ("OnUpdate", "notify", ["a.Update"])]),
    ("f.Fb", "", [("OnClick", "notify", ["a.Click"])]),
    ("f.Fv", LIST_ITEMS, [("OnSelectItem", "select_item", ["n.Selected := True", "a.SelectAll; a.Items.Clear"]),
                          ("OnDeletion", "deletion", ["a.Items.Clear", "n.Delete"]),
                          ("OnCompare", "compare", ["a.AlphaSort"])]),
    ("f.Ft", TREE_ITEMS, [("OnChange", "node", ["a.Selected := n", "a.Selected := n; a.Items.Clear"]),
                          ("OnExpanding", "node_allow", ["a.FullExpand"]),
                          ("OnDeletion", "deletion", ["a.Items.Clear"]), ("OnCompare", "compare", ["a.AlphaSort"])]),
]


# --- The focus tracker's axes (--kind focus, --kind keys)

# What an OnEnter or OnExit does: the control left (A), the one the focus
# goes to (B), their panels (PA, PB), the edit beside them (E), the form,
# another form; Sender is the control whose event runs.
FOCUS_ACTIONS = [
    "B.Free;", "A.Free;", "PA.Free;", "PB.Free;", "Sender.Free;", "Sender.Parent.Free;",
    "B.Parent := Self;", "B.Parent := PA;", "A.Parent := PB;", "A.Parent := Self;", "B.Parent := nil;",
    "PB.Parent := PA;", "Sender.Parent := Self;", "E.Parent := PB;",
    "B.Visible := False;", "PB.Visible := False;", "A.Visible := False;", "Sender.Visible := False;",
    "B.Enabled := False;", "PB.Enabled := False;", "A.Enabled := False;", "PA.Enabled := False;",
    "B.SetFocus;", "A.SetFocus;", "E.SetFocus;", "ActiveControl := B;", "ActiveControl := nil;",
    "E.SetFocus; B.SetFocus;", "PA.Visible := False; PA.Visible := True;",
    "Self.Free;", "Self.Release;", "Self.Close;", "Self.Hide;", "Other.ShowModal;", "Other.Show;",
    "Other.Free;", "B.Parent := Other;", "Sender.Tag := Sender.Tag + 1;",
]
FOCUS_MOVES = ["B.SetFocus", "A.SetFocus", "ActiveControl := B", "ActiveControl := A", "E.SetFocus",
               "PB.SetFocus", "B.SetFocus; A.SetFocus", "ActiveControl := nil; B.SetFocus"]
# Controls that take the focus (a and b), and the containers they lie on.
FOCUS_CONTROLS = ["TEdit", "TButton", "TMemo", "TListBox", "TComboBox", "TCheckBox", "TStringGrid", "TTreeView",
                  "TMaskEdit", "TSpinEdit", "TRadioButton", "TTrackBar"]
FOCUS_CONTAINERS = ["TPanel", "TGroupBox", "TScrollBox", "TPanel"]
# What a form where nothing takes the focus holds.
NOTHING_FOCUSABLE = [
    "",
    "a := TLabel.Create(f); a.Parent := f; a.Caption := 'Working...'; "
    "b := TButton.Create(f); b.Parent := f; b.Top := 40; b.Enabled := False",
    "a := TEdit.Create(f); a.Parent := f; a.Visible := False; b := TButton.Create(f); b.Parent := f; b.Visible := False",
    "p := TPanel.Create(f); p.Parent := f; p.Enabled := False; a := TEdit.Create(f); a.Parent := p",
]
KEYS = ["Tab", "Tab", "Tab", "shift+Tab", "shift+Tab", "Return", "Escape", "Up", "Down", "Left", "Right",
        "ctrl+Tab", "ctrl+shift+Tab", "space", "Home", "End", "Prior", "Next", "alt+x"]


def focus_handler(rng, name):
    steps = ["Note('%s ' + Sender.Name);" % name.lower()]
    for _ in range(rng.choice([1, 1, 1, 2, 2, 3])):
        steps.append(rng.choice(FOCUS_ACTIONS))
    if rng.random() < 0.3:
        steps.append(rng.choice(["Sender.Tag := 1;", "B.Tag := 2;", "A.Tag := 3;", "Self.Caption := 'after';"]))
    body = "\n  ".join(steps)
    if rng.random() < 0.3:
        body = "try\n  " + body + "\n  except\n  end;"
    return body


def make_focus_case(rng, keys=False):
    """The unit, the form file, the script of a focus case, and the keys
    (with keys) the harness types once the form is up."""
    unit = ("{$FORM TFzForm, Fz.dfm}\nvar A, B, PA, PB, E, Other, Ticks, Main, Moves, Up;\n"
            "procedure Note(S);\nbegin\n  Count := Count + 1;\nend;\n")
    unit = unit.replace("var A,", "var Count, A,")
    handlers = []
    for i in range(rng.choice([1, 2, 2, 3, 4])):
        name = "H%d" % i
        event = rng.choice(["OnEnter", "OnExit"])
        unit += "procedure %s(Sender);\nbegin\n  %s\nend;\n" % (name, focus_handler(rng, event[2:]))
        handlers.append((rng.choice(["a", "b", "pa", "pb", "e"]), event, name))
    moves = [rng.choice(FOCUS_MOVES) for _ in range(rng.choice([1, 2, 3]))]
    # The timer: the main form's steps (the focus on A, then the moves);
    # with keys, it tells the harness the form is up ("up" written) and
    # ends the modal loops once the harness wrote "stop"; without, it ends
    # them after the moves.
    unit += "procedure Tick(Sender);\nvar F;\nbegin\n  Ticks := Ticks + 1;\n"
    unit += "  if Main and (Ticks = 2) then begin\n    try A.SetFocus; except end;\n  end\n"
    if not keys:
        for i, move in enumerate(moves):
            unit += "  else if Main and (Ticks = %d) then begin\n    %s;\n  end\n" % (3 + i, move)
        unit += "  else if Ticks > %d then\n    ModalResult := mrOk;\n" % (4 + len(moves))
    else:
        unit += ("  else if Main and (Ticks = 3) and not Up then begin\n"
                 "    Up := True; AssignFile(F, 'up'); Rewrite(F); WriteLn(F, 'up'); CloseFile(F);\n  end\n"
                 "  else if Ticks > 3 then begin\n"
                 "    try AssignFile(F, 'stop'); Reset(F); CloseFile(F); ModalResult := mrOk; except end;\n"
                 "    if Ticks > 3000 then ModalResult := mrOk;\n  end;\n")
    unit += "end;\nbegin\nend\n"
    ctl_a, ctl_b = rng.choice(FOCUS_CONTROLS), rng.choice(FOCUS_CONTROLS)
    cont_a, cont_b = rng.choice(FOCUS_CONTAINERS), rng.choice(FOCUS_CONTAINERS)
    nested = rng.random() < 0.25
    lines = ["uses Fz;", "var f, g, o, p, a, b, pa, pb, e, i;", "begin",
             "  g := TFzForm.Create(nil);",
             "  o := TFzForm.Create(%s);" % rng.choice(["nil", "g"]),
             "  f := TFzForm.Create(%s);" % rng.choice(["nil", "nil", "g"]),
             "  f.Other := o; f.Count := 0; f.Ticks := 0; f.Main := True; f.Up := False;",
             "  o.Other := g; o.Count := 0; o.Ticks := 0; o.Main := False; o.Up := False;",
             "  g.Other := o; g.Count := 0; g.Ticks := 0; g.Main := False; g.Up := False;"]
    shape = "fields"
    if keys:
        shape = rng.choice(["fields", "fields", "nothing", "modeless", "exit_modal"])
    if shape == "nothing":
        lines.append("  " + rng.choice(NOTHING_FOCUSABLE).replace("; ", ";\n  ") + ";")
        lines.append("  a := nil; b := nil; pa := nil; pb := nil; e := nil;")
    else:
        lines.append("  pa := %s.Create(f); pa.Parent := f; pa.SetBounds(8, 40, 180, 120);" % cont_a)
        lines.append("  pb := %s.Create(f); pb.Parent := %s; pb.SetBounds(%s, 40, 150, 100);"
                     % (cont_b, "pa" if nested else "f", "20" if nested else "200"))
        lines.append("  a := %s.Create(f); a.Parent := pa; a.SetBounds(4, 4, 60, 24);" % ctl_a)
        lines.append("  b := %s.Create(f); b.Parent := pb; b.SetBounds(4, 4, 60, 24);" % ctl_b)
        lines.append("  e := TEdit.Create(f); e.Parent := f; e.Top := 200;")
        if rng.random() < 0.3:
            lines.append("  e.Enabled := False;")
    lines.append("  f.A := a; f.B := b; f.PA := pa; f.PB := pb; f.E := e;")
    lines.append("  o.A := nil; o.B := nil; o.PA := nil; o.PB := nil; o.E := nil;")
    lines.append("  g.A := nil; g.B := nil; g.PA := nil; g.PB := nil; g.E := nil;")
    if shape != "nothing":
        for target, event, name in handlers:
            lines.append("  %s.%s := '%s';" % (target, event, name))
    if shape == "exit_modal":
        lines.append("  a.OnExit := 'ShowOther';")
        unit = unit.replace("procedure Tick(", "procedure ShowOther(Sender);\nbegin\n  Other.ShowModal;\nend;\n"
                            "procedure Tick(", 1)
    if shape == "modeless":
        lines.append("  " + rng.choice(NOTHING_FOCUSABLE).replace("f.", "o.").replace("(f)", "(o)")
                     .replace("Parent := f", "Parent := o").replace("; ", ";\n  ") + ";")
        unit = unit.replace("  if Main and (Ticks = 2) then begin\n",
                            "  if Main and (Ticks = 1) then begin\n    Other.Show;\n  end\n"
                            "  else if Main and (Ticks = 2) then begin\n", 1)
    lines.append("  try f.ShowModal; except WriteLn('modal: ' + LastExceptionMessage); end;")
    lines.append("  try b.Tag := 1; except end;")
    if rng.random() < 0.5:
        lines.append("  try f.Free; except end;")
    lines.append("  try o.Free; except end;")
    lines.append("  try g.Free; except end;")
    lines.append("  WriteLn('end');")
    lines.append("end")
    typed = [rng.choice(KEYS) for _ in range(rng.choice([3, 6, 10, 16]))] if keys else []
    return unit, "\n".join(lines) + "\n", typed


FOCUS_FORM_FILE = """object FzForm: TFzForm
  Left = 10
  Top = 10
  Width = 420
  Height = 320
  Caption = 'FzKeys'
  object Tk: TTimer
    Interval = 20
    OnTimer = Tick
  end
end
"""


# --- Closing and freeing axes (--kind closing)

# What a form's OnDestroy does, each step inside a try of its own: shows
# the form modally (its timer ends the wait), asks a question in another
# form shown modally (one there, or one it makes, frees or leaves made),
# makes a form and leaves it shown, frees, releases or closes itself, the
# other form or its owner. Depth is how deep the forms made in OnDestroy are.
DESTROY_STEPS = [
    "Wait(Self);",
    "Wait(Other);",
    "if Depth < 2 then begin n := Make; Wait(n); n.Free; end;",
    "if Depth < 2 then begin n := Make; Wait(n); end;",
    "if Depth < 2 then begin n := Make; n.Show; end;",
    "if Depth < 2 then begin n := Make; n.Show; n.Release; Wait(Self); end;",
    "Release;",
    "Release; Wait(Self);",
    "Close;",
    "Close; Wait(Other);",
    "Self.Free;",
    "Other.Free;",
    "Other.Release;",
    "Other.Close;",
    "Owner.Free;",
    "Hide;",
    "Panel.Free;",
]
# What OnClose does besides setting Action (to the form's CloseAction).
CLOSE_STEPS = ["", "", "", "Release;", "Self.Free;", "Other.Free;", "Wait(Other);", "Other.Release;", "Close;"]
# What a form's timer does once its modal wait is up, to end it.
TICK_ENDS = ["ModalResult := mrOk", "Close", "Release", "Self.Free", "Hide", "Other.Free; ModalResult := mrOk",
             "Other.Release; Close", "Panel.Free; ModalResult := mrOk"]
# What the main block does with a form x.
MAIN_STEPS = ["x.Close", "x.Release", "x.Free", "x.Show", "x.Close; x.Free", "x.Release; x.Free",
              "x.Show; x.Release; x.Free", "Wait(x)", "Wait(x); x.Free", "x.Show; x.Close; x.Free",
              "x.Hide", "x.Release; Wait(x)"]
CLOSE_ACTIONS = ["caFree", "caFree", "caFree", "caHide", "caNone", "caMinimize"]


def make_closing_case(rng):
    """The unit and script of a closing case (the form file is CLOSING_FORM_FILE)."""
    destroy = [rng.choice(DESTROY_STEPS) for _ in range(rng.choice([1, 1, 2, 2, 3]))]
    close = rng.choice(CLOSE_STEPS)
    end = rng.choice(TICK_ENDS)
    unit = "{$FORM TFzForm, Fz.dfm}\nvar Ident, Depth, Made, Other, CloseAction, Ticks, Panel;\n"
    # Waits for a form shown modally: its timer ends the wait.
    unit += ("procedure Wait(F);\nbegin\n  F.Ticks := 0; F.Tk.Enabled := True;\n  F.ShowModal;\nend;\n")
    # (Each form it makes has an identity of its own.)
    unit += ("function Make;\nbegin\n  Made := Made + 1;\n  Result := TFzForm.Create(nil); Result.Ident := Ident * 10 + Made;"
             " Result.Depth := Depth + 1;\n  Result.Made := 0; Result.Other := Self; Result.CloseAction := %s;\nend;\n"
             % rng.choice(CLOSE_ACTIONS))
    unit += "procedure Gone(Sender);\nvar n;\nbegin\n  WriteLn('destroy ' + IntToStr(Ident));\n"
    for step in destroy:
        unit += "  try %s except end;\n" % step
    unit += "  WriteLn('destroyed ' + IntToStr(Ident));\nend;\n"
    unit += "procedure Closing(Sender; var Action);\nbegin\n  Action := CloseAction;\n"
    if close:
        unit += "  try %s except end;\n" % close
    unit += "end;\n"
    unit += ("procedure Tick(Sender);\nbegin\n  Ticks := Ticks + 1;\n  if Ticks = 2 then begin\n"
             "    try %s; except end;\n  end else if Ticks > 8 then begin\n"
             "    Tk.Enabled := False; Hide;\n  end;\nend;\n" % end)
    unit += "begin\n  Depth := 0; Made := 0;\nend\n"
    # A button b on a panel p of g may own o or f: freeing the panel (by
    # the main block, or by g's OnDestroy, or by a timer) frees them with it.
    lines = ["uses Fz;", "var f, g, o, x, p, b;", "procedure Wait(F);", "begin",
             "  F.Ticks := 0; F.Tk.Enabled := True;", "  F.ShowModal;", "end;", "begin",
             "  g := TFzForm.Create(nil);",
             "  p := TPanel.Create(g); p.Parent := g; b := TButton.Create(g); b.Parent := p;",
             "  o := TFzForm.Create(%s);" % rng.choice(["nil", "nil", "g", "b"]),
             "  f := TFzForm.Create(%s);" % rng.choice(["nil", "nil", "g", "o", "b"])]
    for i, v in enumerate(("f", "g", "o")):
        lines.append("  %s.Ident := %d; %s.Depth := 0; %s.Made := 0; %s.CloseAction := %s; %s.Other := %s;"
                     % (v, i + 1, v, v, v, rng.choice(CLOSE_ACTIONS), v, rng.choice([w for w in "fgo" if w != v])))
    lines.append("  f.Show;")
    if rng.random() < 0.3:
        lines.append("  g.Panel := p;")
    for _ in range(rng.choice([1, 2, 3, 4])):
        step = rng.choice(MAIN_STEPS + ["p.Free"]).replace("x.", "%s." % rng.choice("fgo")).replace("(x)", "(%s)" % rng.choice("fgo"))
        lines.append("  try %s; except end;" % step)
    # What is left goes at the run's end (its OnDestroy runs then).
    for v in "fgo":
        if rng.random() < 0.3:
            lines.append("  try %s.Free; except end;" % v)
    lines.append("  WriteLn('end');")
    lines.append("end")
    return unit, "\n".join(lines) + "\n"


CLOSING_FORM_FILE = """object FzForm: TFzForm
  Left = 10
  Top = 10
  Width = 240
  Height = 160
  OnClose = Closing
  OnDestroy = Gone
  object Tk: TTimer
    Enabled = False
    Interval = 10
    OnTimer = Tick
  end
end
"""


# --- Modal waits ended by the form's own handlers (--kind modal)

# The form's own events whose handlers act while it waits modally.
MODAL_EVENTS = ["OnResize", "OnShow", "OnHide", "OnActivate", "OnPaint"]
# What such a handler does (each step in a try of its own).
MODAL_ACTIONS = [
    "Visible := False;", "Hide;", "Close;", "Release;", "Self.Free;", "Panel.Free;", "Show;", "Visible := True;",
    "ModalResult := mrOk;", "ModalResult := mrCancel;", "Width := Width + 7;", "ClientHeight := ClientHeight - 5;",
    "Other.Show;", "Other.Hide;", "Other.Free;", "WindowState := wsMaximized;", "BorderStyle := bsDialog;",
    "Hide; Show;", "Close; Show;", "Visible := False; Visible := True;", "Panel.Visible := False;",
]
# What the timer does last, to end the wait whatever the handlers did.
MODAL_ENDS = ["Visible := False", "Hide", "Close", "Release", "Self.Free", "ModalResult := mrOk",
              "ModalResult := mrCancel", "Hide; Show", "Close; Show"]
# How the form is before it waits: its shape (sizes, constraints, style,
# state) changes which resizes Qt tells of as it shows.
MODAL_SHAPES = ["", "f.Width := f.Width + 13;", "f.ClientWidth := 200; f.ClientHeight := 90;",
                "f.Constraints.MinWidth := 500;", "f.AutoSize := True;", "f.BorderStyle := bsDialog;",
                "f.BorderStyle := bsSingle;", "f.WindowState := wsMaximized;", "f.Position := poScreenCenter;",
                "f.Panel.Align := alClient;"]


def make_modal_case(rng):
    """The unit and script of a modal case (the form file is MODAL_FORM_FILE)."""
    handlers = []
    for event in rng.sample(MODAL_EVENTS, rng.choice([1, 1, 2, 3])):
        steps = [rng.choice(MODAL_ACTIONS) for _ in range(rng.choice([1, 1, 2]))]
        handlers.append((event, steps, rng.choice([1, 1, 2, 3])))
    unit = "{$FORM TFzForm, Fz.dfm}\nvar Other, Ticks, Calls, Reshows;\n"
    for event, steps, times in handlers:
        # Each handler acts its first times calls only (an OnHide that shows
        # the form again would otherwise do so at each hiding).
        unit += "procedure %s(Sender);\nbegin\n  Calls := Calls + 1;\n  if Calls <= %d then begin\n" % (
            "H" + event[2:], times * len(handlers))
        for step in steps:
            unit += "    try %s except end;\n" % step
        unit += "  end;\nend;\n"
    tick_steps = [rng.choice(MODAL_ACTIONS) for _ in range(rng.choice([0, 0, 1, 2]))]
    end = rng.choice(MODAL_ENDS)
    unit += "procedure Tick(Sender);\nbegin\n  Ticks := Ticks + 1;\n"
    if tick_steps:
        unit += "  if Ticks = 2 then begin\n"
        for step in tick_steps:
            unit += "    try %s except end;\n" % step
        unit += "  end;\n"
    # The last step ends the wait: once, then (a form shown again meanwhile)
    # again each tick from the tenth on, modally or not.
    unit += "  if Ticks >= %d then begin\n    try %s; except end;\n  end;\nend;\n" % (rng.choice([3, 6, 10]), end)
    unit += "begin\nend\n"
    lines = ["uses Fz;", "var f, o, r, i;", "begin",
             "  o := TFzForm.Create(nil);",
             "  f := TFzForm.Create(nil);",
             "  f.Other := o; f.Ticks := 0; f.Calls := 0; o.Other := f; o.Ticks := 0; o.Calls := 0;"]
    shape = rng.choice(MODAL_SHAPES)
    if shape:
        lines.append("  try %s except end;" % shape)
    for event, _, _ in handlers:
        lines.append("  f.%s := 'H%s';" % (event, event[2:]))
    lines.append("  f.Tk.Enabled := True;")
    waits = rng.choice([1, 1, 2])
    if rng.random() < 0.3:
        # Shown first: its OnResize may hide it, and ShowModal must agree
        # with what Visible reads.
        lines.append("  try f.Show; except end;")
        lines.append("  try WriteLn('visible ' + VarToStr(f.Visible)); except end;")
    for i in range(waits):
        lines.append("  try r := f.ShowModal; WriteLn('result ' + IntToStr(r)); "
                     "except WriteLn('modal: ' + LastExceptionMessage); end;")
        if i + 1 < waits:
            lines.append("  try f.Ticks := 0; f.Calls := 0; f.Hide; except end;")
    lines.append("  try o.Free; except end;")
    if rng.random() < 0.5:
        lines.append("  try f.Free; except end;")
    lines.append("  WriteLn('end');")
    lines.append("end")
    return unit, "\n".join(lines) + "\n"


MODAL_FORM_FILE = """object FzForm: TFzForm
  Left = 10
  Top = 10
  Width = 320
  Height = 200
  object Panel: TPanel
    Left = 8
    Top = 8
    Width = 200
    Height = 100
    object Field: TEdit
      Left = 8
      Top = 8
    end
  end
  object Tk: TTimer
    Enabled = False
    Interval = 10
    OnTimer = Tick
  end
end
"""


def destroyed_twice(out):
    """The identities of forms whose OnDestroy ran more than once."""
    seen, twice = set(), set()
    for line in out.decode("utf-8", "replace").splitlines():
        if line.startswith("destroy "):
            ident = line[len("destroy "):]
            (twice if ident in seen else seen).add(ident)
    return sorted(twice)


def limit(cpu_seconds, stack_kb):
    def set_limits():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds + 1))
        if stack_kb:
            resource.setrlimit(resource.RLIMIT_STACK, (stack_kb * 1024, stack_kb * 1024))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return set_limits


def run_case(args, index, unit, script, form_file=FORM_FILE, keys=(), kind=None):
    """None when the case ended well, else what went wrong."""
    work = tempfile.mkdtemp(prefix="fzev")
    try:
        with open(os.path.join(work, "Fz.pas"), "w") as fh:
            fh.write(unit)
        with open(os.path.join(work, "Fz.dfm"), "w") as fh:
            fh.write(form_file)
        with open(os.path.join(work, "case.pas"), "w") as fh:
            fh.write(script)
        env = dict(os.environ)
        if args.kind != "keys":
            env["QT_QPA_PLATFORM"] = "offscreen"
        env.setdefault("XDG_RUNTIME_DIR", work)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        command = [os.path.abspath(args.runner), os.path.join(work, "case.pas")]
        if args.valgrind:
            command = ["valgrind", "-q", "--error-exitcode=97"] + command
        try:
            # (A run that waits uses no processor time: a minute of wall
            # time, or its processor time when that is more.)
            if args.kind == "keys":
                p = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=limit(args.cpu_seconds, args.stack_kb))
                type_keys(work, p, keys)
                out, err = p.communicate(timeout=max(60, args.cpu_seconds))
                p.stderr_bytes = err
            else:
                p = subprocess.run(command, cwd=work, env=env, capture_output=True,
                                   preexec_fn=limit(args.cpu_seconds, args.stack_kb),
                                   timeout=max(60, args.cpu_seconds))
        except subprocess.TimeoutExpired as e:
            if args.kind == "keys":
                p.kill()
                p.communicate()
            if kind == "modal":
                return "a modal wait never ended (a minute of the clock)", e.stderr or b""
            return "wall time limit", e.stderr or b""
        err = p.stderr_bytes if args.kind == "keys" else p.stderr
        if p.returncode < 0:
            sig = -p.returncode
            what = "processor time" if sig in (signal.SIGXCPU, signal.SIGKILL) else signal.Signals(sig).name
            return "signal %s" % what, err
        if any(m in err for m in SANITIZER_MARKS):
            return "sanitizer report", err
        if kind == "closing":
            twice = destroyed_twice(p.stdout)
            if twice:
                return "OnDestroy ran twice (form %s)" % ", ".join(twice), err
        if p.returncode not in (0, 1):
            return "exit status %d" % p.returncode, err
        if p.returncode == 1 and b"RUNTIME ERROR" not in err and b"File library" not in err:
            return "an error that is no script's error", err
        return None, err
    finally:
        shutil.rmtree(work, ignore_errors=True)


def type_keys(work, p, keys):
    """Once the script's form is up (it writes "up"), the keys typed as the
    user's keyboard types them, to the active window; then "stop" ends the
    script's modal loops. A script that ended or never came up is left to
    its own end (a minute of the clock at most)."""
    clock = time.monotonic()
    while not os.path.exists(os.path.join(work, "up")):
        if p.poll() is not None or time.monotonic() - clock > 60:
            break
        time.sleep(0.02)
    else:
        # (the window manager activates the window it maps)
        time.sleep(0.2)
        subprocess.run(["xdotool", "key", "--delay", "15"] + list(keys), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        time.sleep(0.2)
    with open(os.path.join(work, "stop"), "w") as fh:
        fh.write("stop\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cases", type=int, default=200)
    ap.add_argument("--seconds", type=float, default=0)
    ap.add_argument("--cpu-seconds", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--stack-kb", type=int, default=0)
    ap.add_argument("--valgrind", action="store_true")
    ap.add_argument("--save")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--kind", default="events")
    args = ap.parse_args()
    kinds = args.kind.split(",")
    for k in kinds:
        if k not in ("events", "focus", "keys", "closing", "modal"):
            ap.error("unknown kind: %s" % k)
    if "keys" in kinds and len(kinds) > 1:
        ap.error("keys takes no other kind")
    if args.list:
        for cls, _, events in CONTROLS:
            for event, kind, triggers in events:
                print("%s.%s(%s): %s" % (cls, event, SIGNATURES[kind], " | ".join(triggers)))
        for event, kind, triggers in FORM_EVENTS:
            print("TForm.%s(%s): %s" % (event, SIGNATURES[kind], " | ".join(triggers)))
        print("actions: " + " | ".join(ACTIONS))
        return 0
    if not args.runner:
        ap.error("--runner is needed")
    rng = random.Random(args.seed)
    cases = []
    count = args.cases if not args.seconds else 10 ** 9
    start = time.monotonic()
    findings = 0
    done = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        pending = {}
        index = 0
        while index < count or pending:
            while index < count and len(pending) < args.jobs * 2 and not (
                    args.seconds and time.monotonic() - start > args.seconds):
                kind = kinds[index % len(kinds)]
                if kind == "events":
                    unit, script = make_case(rng)
                    form_file, keys = FORM_FILE, []
                elif kind == "closing":
                    unit, script = make_closing_case(rng)
                    form_file, keys = CLOSING_FORM_FILE, []
                elif kind == "modal":
                    unit, script = make_modal_case(rng)
                    form_file, keys = MODAL_FORM_FILE, []
                else:
                    unit, script, keys = make_focus_case(rng, kind == "keys")
                    form_file = FOCUS_FORM_FILE
                pending[pool.submit(run_case, args, index, unit, script, form_file, keys, kind)] = (
                    index, unit, script, form_file, keys)
                index += 1
            if args.seconds and time.monotonic() - start > args.seconds:
                count = index
            if not pending:
                break
            finished, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in finished:
                i, unit, script, form_file, keys = pending.pop(fut)
                what, err = fut.result()
                done += 1
                if what:
                    findings += 1
                    print("case %d: %s" % (i, what))
                    tail = err.decode("utf-8", "replace").strip().splitlines()
                    for line in tail[:12]:
                        print("    " + line)
                    if args.save:
                        os.makedirs(args.save, exist_ok=True)
                        base = os.path.join(args.save, "case%05d" % i)
                        os.makedirs(base, exist_ok=True)
                        for name, text in (("Fz.pas", unit), ("Fz.dfm", form_file), ("case.pas", script),
                                           ("keys.txt", " ".join(keys) + "\n")):
                            with open(os.path.join(base, name), "w") as fh:
                                fh.write(text)
                        with open(os.path.join(base, "stderr.txt"), "wb") as fh:
                            fh.write(err)
    print("%d cases, %d findings (seed %d, %s)" % (done, findings, args.seed, args.kind))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
