{ the work of cube3.pas on a two-dimensional Variant array: its first two
  indexes joined into one, the same read-modify-writes, as many. }
function Bump(k: Integer): Integer;
begin
  Result := k mod 3 + 1;
end;

function Work(n, rounds: Integer): Integer;
var c: Variant; i, j, k, r, round, total: Integer;
begin
  c := VarArrayCreate([0, n * n - 1, 0, n - 1], 12);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
    begin
      r := i * n + j;
      for k := 0 to n - 1 do
        c[r, k] := (i + 2 * j + 3 * k) mod 7;
    end;
  total := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
      begin
        r := i * n + j;
        for k := 0 to n - 1 do
          c[r, k] := (c[r, k] * 3 + round) mod 1000;
      end;
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
      begin
        r := i * n + j;
        for k := 0 to n - 1 do
          c[r, k] := c[r, k] + Bump(k);
      end;
    for i := 0 to n - 1 do
      total := (total + c[i * n + (i * 7 + round) mod n, (i * 3) mod n]) mod 1000003;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(24, 3)));
end.
