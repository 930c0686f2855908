{ Texts built in the elements of an array of texts: each line joined to
  one of eight texts by parts[k] := parts[k] + ..., then all measured. }
var parts: array[8]; i, k, total: Integer; name: string;
begin
  name := 'item';
  for k := 0 to 7 do
    parts[k] := '';
  for i := 1 to 200000 do
  begin
    k := i mod 8;
    parts[k] := parts[k] + name + IntToStr(i) + ';';
  end;
  total := 0;
  for k := 0 to 7 do
    total := total + Length(parts[k]);
  WriteLn(IntToStr(total) + ' ' + Copy(parts[3], Length(parts[3]) - 6, 7));
end.
