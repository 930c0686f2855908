{$FORM TKeptForm, Kept.dfm}
// Run as the form goes, also when the runner ends with the form still made.
procedure Gone(Sender);
begin
  Items.Items.Clear;
  WriteLn('gone ' + Sender.Name);
end;

begin
end
