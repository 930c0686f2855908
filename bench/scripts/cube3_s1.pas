{ cube3.pas in another shape: a three-dimensional typed array of Doubles
  in a variable of the main block, the third index outermost, each
  element scaled and shifted, then raised by a routine's value (see
  cube2_s1.pas: the same work at two indexes). }
var c: Variant;

function Shift(k: Integer): Double;
begin
  Result := (k mod 4) / 4;
end;

function Work(n, rounds: Integer): Integer;
var i, j, k, round: Integer; sum: Double;
begin
  c := VarArrayCreate([0, n - 1, 0, n - 1, 0, n - 1], 5);
  for k := 0 to n - 1 do
    for j := 0 to n - 1 do
      for i := 0 to n - 1 do
        c[i, j, k] := (i + 2 * j + 3 * k) mod 7;
  for round := 1 to rounds do
  begin
    for k := 0 to n - 1 do
      for j := 0 to n - 1 do
        for i := 0 to n - 1 do
          c[i, j, k] := c[i, j, k] * 0.5 + round;
    for k := 0 to n - 1 do
      for j := 0 to n - 1 do
        for i := 0 to n - 1 do
          c[i, j, k] := c[i, j, k] - Shift(i + k);
  end;
  sum := 0;
  for i := 0 to n - 1 do
    sum := sum + c[i, (i * 7) mod n, (i * 3) mod n] * (i + 1);
  Result := Trunc(sum * 1000);
end;

begin
  WriteLn(IntToStr(Work(24, 3)));
end.
