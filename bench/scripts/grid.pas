var a, b: Variant; i, j, pass, n, total: Integer;
begin
  n := 200;
  a := VarArrayCreate([0, n - 1, 0, n - 1], 12);
  b := VarArrayCreate([0, n - 1, 0, n - 1], 12);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      a[i, j] := (i * 31 + j * 17) mod 100;
  for pass := 1 to 3 do
  begin
    for i := 1 to n - 2 do
      for j := 1 to n - 2 do
        b[i, j] := (a[i - 1, j] + a[i + 1, j] + a[i, j - 1] + a[i, j + 1] + a[i, j] * 4) div 8;
    for i := 1 to n - 2 do
      for j := 1 to n - 2 do
        a[i, j] := b[i, j];
  end;
  total := 0;
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      total := total + a[i, j];
  WriteLn(IntToStr(total));
end.
