{ div and mod of whole numbers held as Doubles (as a Variant holding 3.0
  holds one), beside the same on Integers in divmod. }
var i, s, c: Integer; x: Variant;
begin
  s := 0;
  c := 0;
  x := 3.0;
  for i := 1 to 600000 do
  begin
    x := x + 1.0;
    s := s + x mod 7;
    if x div 13 mod 5 = 2 then c := c + 1;
    if (x mod 11 > 5) and (s mod 13 < 4) then c := c - 1;
  end;
  WriteLn(IntToStr(s) + ' ' + IntToStr(c));
end.
