{$FORM TMakesForm, MakesForm.dfm}
// Each form made makes another as it is created, without end.
var Next;
procedure FormCreate(Sender);
begin
  Next := TMakesForm.Create(nil);
end;

begin
  WriteLn('made');
  Next := TMakesForm.Create(nil);
end
