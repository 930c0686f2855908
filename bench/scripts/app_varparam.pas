// d := d + x + ';' through a var parameter: a text and a separator joined
// to the caller's variable, 200,000 times.
var s: string; i: Integer;

procedure Add(var d: string; x: string);
begin
  d := d + x + ';';
end;

begin
  s := '';
  for i := 1 to 200000 do
    Add(s, 'ab');
  WriteLn(IntToStr(Length(s)) + ' ' + Copy(s, Length(s) - 9, 10));
end.
