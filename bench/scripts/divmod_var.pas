var i, s, c: Integer;
begin
  s := 0;
  c := 0;
  for i := 1 to 600000 do
  begin
    s := s + (i + 3) mod 7;
    if i div 3 mod 5 <> 2 then c := c + 1;
    if (i mod 11 > 5) and (s mod 13 < 4) then c := c - 1;
  end;
  WriteLn(IntToStr(s) + ' ' + IntToStr(c));
end.
