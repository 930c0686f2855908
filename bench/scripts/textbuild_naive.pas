// textbuild.pas with fewer lines, against the naive join of its Lua twin.
var s, name: string; i: Integer;
begin
  s := '';
  name := 'item';
  for i := 1 to 5000 do
    s := s + name + IntToStr(i) + ';' + #13#10;
  WriteLn(IntToStr(Length(s)) + ' ' + Copy(s, Length(s) - 6, 5));
end.
