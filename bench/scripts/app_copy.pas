// s := s + Copy(t, 1, 2) + #13#10: part of a text and a line break joined to a variable.
var s, t: string; i: Integer;
begin
  t := 'abcdefgh';
  s := '';
  for i := 1 to 200000 do
    s := s + Copy(t, 1 + i mod 5, 2) + #13#10;
  WriteLn(IntToStr(Length(s)) + ' ' + Copy(s, Length(s) - 3, 2));
end.
