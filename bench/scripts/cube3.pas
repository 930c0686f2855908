{ read-modify-writes of every element of a three-dimensional Variant
  array, in rounds: first in loops of integer work alone, then beside a
  call of a routine in the same loop (see cube2.pas: the same work on a
  two-dimensional array, its first two indexes joined into one). }
function Bump(k: Integer): Integer;
begin
  Result := k mod 3 + 1;
end;

function Work(n, rounds: Integer): Integer;
var c: Variant; i, j, k, round, total: Integer;
begin
  c := VarArrayCreate([0, n - 1, 0, n - 1, 0, n - 1], 12);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      for k := 0 to n - 1 do
        c[i, j, k] := (i + 2 * j + 3 * k) mod 7;
  total := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
        for k := 0 to n - 1 do
          c[i, j, k] := (c[i, j, k] * 3 + round) mod 1000;
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
        for k := 0 to n - 1 do
          c[i, j, k] := c[i, j, k] + Bump(k);
    for i := 0 to n - 1 do
      total := (total + c[i, (i * 7 + round) mod n, (i * 3) mod n]) mod 1000003;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(24, 3)));
end.
