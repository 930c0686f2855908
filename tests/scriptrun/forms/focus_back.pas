uses BackUnit;
// An OnExit (of the edit left, of the panel it lies on) that takes the
// focus back to the edit and then on to another control runs once, and
// the focus ends on the other control; one that only takes it back keeps
// it on the edit.
var f, p, e, b, i, handlers, onPanel;
begin
  handlers := ['BackAndOn', 'Back', 'BackAndOn', 'Back'];
  onPanel := [False, False, True, True];
  for i := 0 to 3 do begin
    f := TBackForm.Create(nil);
    p := TPanel.Create(f); p.Parent := f; p.SetBounds(0, 0, 200, 60);
    e := TEdit.Create(f); e.Parent := p; e.Name := 'Left';
    b := TEdit.Create(f); b.Parent := f; b.Top := 100; b.Name := 'Other';
    f.E := e; f.B := b; f.Runs := 0;
    f.Show;
    e.SetFocus;
    if onPanel[i] then p.OnExit := handlers[i] else e.OnExit := handlers[i];
    b.SetFocus;
    WriteLn(handlers[i] + ': ran ' + IntToStr(f.Runs) + ', focus on ' + f.ActiveControl.Name);
    f.Free;
  end;
end
