uses OnceUnit;
// A form owned by a button on a panel goes with the panel (freed by the
// script, or by its form's OnDestroy as the script frees the form or at
// the run's end): its OnDestroy runs, and a form it shows modally is
// closed by its own timer, or by another form's timer; the focus it moves
// enters a control beside the panel, not one on it.
var g, p, b, f, q, c, t, i, ways;
begin
  ways := ['modal', 'asks', 'other'];
  for i := 0 to 2 do begin
    g := TOnceForm.Create(nil); g.Name := 'Holder' + IntToStr(i);
    p := TPanel.Create(g); p.Parent := g;
    b := TButton.Create(g); b.Parent := p;
    f := TOnceForm.Create(b); f.Name := 'Owned' + IntToStr(i); f.Way := ways[i];
    if ways[i] = 'other' then begin
      q := TOnceForm.Create(nil); q.Name := 'Question'; f.Victim := q;
      c := TOnceForm.Create(nil); c.Name := 'Closer'; c.Victim := q;
      t := TTimer.Create(c); t.Interval := 10; t.OnTimer := 'CloseVictim'; t.Enabled := True;
    end;
    p.Free;
    WriteLn('panel freed');
    g.Free;
  end;
  // The panel freed by its form's OnDestroy, the form freed by the
  // script, and one left for the run's end.
  for i := 3 to 4 do begin
    g := TOnceForm.Create(nil); g.Name := 'Holder' + IntToStr(i);
    p := TPanel.Create(g); p.Parent := g;
    b := TButton.Create(g); b.Parent := p;
    f := TOnceForm.Create(b); f.Name := 'Owned' + IntToStr(i); f.Way := ways[i - 3];
    g.Way := 'victim'; g.Victim := p;
    if i = 3 then g.Free;
  end;
  // Its OnDestroy moves the focus to an edit beside the panel, whose
  // OnEnter runs, or to one on the panel, which is being freed: its
  // OnEnter does not run.
  for i := 0 to 1 do begin
    g := TOnceForm.Create(nil); g.Name := 'Holder' + IntToStr(i + 5); g.Show;
    p := TPanel.Create(g); p.Parent := g;
    b := TButton.Create(g); b.Parent := p;
    f := TOnceForm.Create(b); f.Name := 'Owned' + IntToStr(i + 5); f.Way := 'focus';
    q := TEdit.Create(g); q.Name := 'Beside'; q.Parent := g; q.Top := 80; q.OnEnter := 'Entered';
    c := TEdit.Create(g); c.Name := 'OnPanel'; c.Parent := p; c.Top := 40; c.OnEnter := 'Entered';
    if i = 0 then f.Victim := q else f.Victim := c;
    p.Free;
    g.Free;
  end;
  WriteLn('end');
end
