{$FORM TOnceForm, Once.dfm}
// What OnDestroy does as the form goes: Way says (below); each form notes
// its name and each step.
var Way, Victim;
procedure Closing(Sender; var Action);
begin
  Action := caFree;
end;
procedure Tick(Sender);
begin
  Sender.Enabled := False;
  ModalResult := mrOk;
end;
// Shows the form modally until a timer of its own closes it.
procedure Wait(f);
var t;
begin
  t := TTimer.Create(f); t.Interval := 10; t.OnTimer := 'Tick'; t.Enabled := True;
  f.ShowModal;
end;
// A timer of another form that closes the form's Victim once it is up.
procedure CloseVictim(Sender);
begin
  if Victim.Visible then begin
    Sender.Enabled := False;
    Victim.ModalResult := mrOk;
  end;
end;
// An OnEnter that says which control it is.
procedure Entered(Sender);
begin
  WriteLn('entered ' + Sender.Name);
end;
// A click that frees the form's Victim.
procedure Frees(Sender);
begin
  Victim.Free;
  WriteLn('clicked');
end;
procedure Gone(Sender);
var q;
begin
  WriteLn(Name + ' goes');
  if Way = 'modal' then
    Wait(Self)
  else if Way = 'asks' then begin
    // A question in a form of its own, which the run's end also frees.
    q := TOnceForm.Create(nil); q.Name := Name + 'Question'; q.Way := 'plain';
    Wait(q);
    if Name = 'Left2' then q := nil else q.Free;
  end else if Way = 'focus' then
    Victim.SetFocus
  else if Way = 'other' then
    // Its Victim shown modally, which another form's timer closes.
    WriteLn(Name + ' asked: ' + IntToStr(Victim.ShowModal))
  else if Way = 'owner' then
    Owner.Free
  else if Way = 'owner''s owner' then
    Owner.Owner.Free
  else if Way = 'victim' then
    Victim.Free
  else if Way = 'release' then begin
    Release;
    Wait(Self);
  end;
  WriteLn(Name + ' gone');
end;
begin
  Way := 'plain';
end
