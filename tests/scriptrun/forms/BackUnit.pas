{$FORM TBackForm, Back.dfm}
// OnExit handlers that take the focus back to the control left (E), and
// then on to another (B); each counts its runs.
var E, B, Runs;
procedure BackAndOn(Sender);
begin
  Runs := Runs + 1;
  E.SetFocus;
  B.SetFocus;
end;
procedure Back(Sender);
begin
  Runs := Runs + 1;
  E.SetFocus;
end;
begin
end
