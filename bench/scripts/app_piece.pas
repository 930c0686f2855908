// s := s + piece + ',': a variable and a text joined to it, 200,000 times.
var s, piece: string; i: Integer;
begin
  piece := 'abc';
  s := '';
  for i := 1 to 200000 do
    s := s + piece + ',';
  WriteLn(IntToStr(Length(s)) + ' ' + Copy(s, Length(s) - 9, 10));
end.
