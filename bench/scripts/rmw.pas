var a, b, c: Variant; i, j, k, n, round, total: Integer;
begin
  n := 60;
  a := VarArrayCreate([0, n - 1, 0, n - 1], 12);
  b := VarArrayCreate([0, n - 1, 0, n - 1], 12);
  c := VarArrayCreate([0, n - 1, 0, n - 1], 12);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
    begin
      a[i, j] := (i * 3 + j) mod 3 div 2;
      b[i, j] := (i + j * 7) mod 2;
    end;
  total := 0;
  for round := 1 to 3 do
  begin
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
      begin
        c[i, j] := round;
        for k := 0 to n - 1 do
          c[i, j] := c[i, j] + a[i, k] * b[k, j];
      end;
    for i := 0 to n - 1 do
      total := total + c[i, (i * 7 + round) mod n];
  end;
  WriteLn(IntToStr(total));
end.
