var x, y, z, acc: Variant; i, round, n: Integer;
begin
  acc := 0;
  n := 0;
  for round := 1 to 10 do
    for i := 1 to 30000 do
    begin
      x := i + round;
      y := x * 0.5;
      z := y + x div 3;
      if i mod 3 = 0 then x := x + 1.25 else x := x * 2;
      acc := acc + z - x / 4;
      if acc > 1000000 then
      begin
        acc := acc - 999999.5;
        n := n + 1;
      end;
    end;
  WriteLn(IntToStr(Trunc(acc)) + ' ' + IntToStr(n));
end.
