// s := s + IntToStr(i) + ',': a number's text and a separator joined to a variable.
var s: string; i: Integer;
begin
  s := '';
  for i := 1 to 200000 do
    s := s + IntToStr(i) + ',';
  WriteLn(IntToStr(Length(s)) + ' ' + Copy(s, Length(s) - 9, 10));
end.
