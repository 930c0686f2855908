var i, a, b, c, count: Integer; p, q, r: Boolean;
begin
  count := 0;
  for i := 1 to 1000000 do
  begin
    a := i mod 7;
    b := i mod 11;
    c := i mod 13;
    p := (a > 3) and (b < 5);
    q := (c = 0) or not (a = b);
    r := p xor q;
    if (r and (a <> 2)) or (not p and (c > 10)) then count := count + 1;
    if not (p or q) xor (b >= c) then count := count + 2;
  end;
  WriteLn(IntToStr(count));
end.
