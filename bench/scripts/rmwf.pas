{ The read-modify-write of rmwr on numbers with a fraction (halves): the
  elements of text arrays then hold decimals. }
function Work(n: Integer): Integer;
var a, b, c: Variant; i, j, k, round, total: Integer;
begin
  a := VarArrayCreate([0, n * n - 1], 12);
  b := VarArrayCreate([0, n * n - 1], 12);
  c := VarArrayCreate([0, n * n - 1], 12);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
    begin
      a[i * n + j] := (i * 3 + j) mod 3 div 2 + 0.5;
      b[i * n + j] := (i + j * 7) mod 2;
    end;
  total := 0;
  for round := 1 to 3 do
  begin
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
      begin
        c[i * n + j] := round;
        for k := 0 to n - 1 do
          c[i * n + j] := c[i * n + j] + a[i * n + k] * b[k * n + j];
      end;
    for i := 0 to n - 1 do
      total := total + c[i * n + (i * 7 + round) mod n] * 2;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(60)));
end.
