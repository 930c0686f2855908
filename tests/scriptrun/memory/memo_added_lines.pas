// Long lines added to a memo until there is no more room.
uses BigUnit;
var f, s, i;
begin
  f := TBigForm.Create(nil);
  f.Show;
  s := 'x';
  while Length(s) < 100000 do
    s := s + s;
  for i := 1 to 10000 do
    f.M.Lines.Add(s);
  f.ShowModal;
end
