{ A text built through a var parameter by a routine that joins several
  parts (a name, a number, a separator) and also counts the lines in
  another var parameter. }
var s: string; i, lines: Integer;

procedure AddLine(var d: string; var count: Integer; name: string; n: Integer);
begin
  d := d + name + '=' + IntToStr(n) + ', ';
  count := count + 1;
end;

begin
  s := '';
  lines := 0;
  for i := 1 to 200000 do
    AddLine(s, lines, 'k', i mod 1000);
  WriteLn(IntToStr(lines) + ' ' + IntToStr(Length(s)) + ' ' + Copy(s, Length(s) - 9, 10));
end.
