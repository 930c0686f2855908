{ the work of cube3_s1.pas on a two-dimensional typed array of Doubles:
  its first two indexes joined into one, the same element operations,
  as many. }
var c: Variant;

function Shift(k: Integer): Double;
begin
  Result := (k mod 4) / 4;
end;

function Work(n, rounds: Integer): Integer;
var i, j, k, r, round: Integer; sum: Double;
begin
  c := VarArrayCreate([0, n * n - 1, 0, n - 1], 5);
  for k := 0 to n - 1 do
    for j := 0 to n - 1 do
      for i := 0 to n - 1 do
        c[i * n + j, k] := (i + 2 * j + 3 * k) mod 7;
  for round := 1 to rounds do
  begin
    for k := 0 to n - 1 do
      for j := 0 to n - 1 do
      begin
        r := j;
        for i := 0 to n - 1 do
        begin
          c[r, k] := c[r, k] * 0.5 + round;
          r := r + n;
        end;
      end;
    for k := 0 to n - 1 do
      for j := 0 to n - 1 do
      begin
        r := j;
        for i := 0 to n - 1 do
        begin
          c[r, k] := c[r, k] - Shift(i + k);
          r := r + n;
        end;
      end;
  end;
  sum := 0;
  for i := 0 to n - 1 do
    sum := sum + c[i * n + (i * 7) mod n, (i * 3) mod n] * (i + 1);
  Result := Trunc(sum * 1000);
end;

begin
  WriteLn(IntToStr(Work(24, 3)));
end.
