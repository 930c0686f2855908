{ another three-dimensional dynamic program over a Variant table: the
  cheapest path from corner to corner of a cube of costs (a typed array of
  Bytes), each step raising one of the three indexes: every cell its cost
  plus the least of its three lower neighbours. }
function Cheapest(cost: Variant; n: Integer): Integer;
var t: Variant; i, j, k, best: Integer;
begin
  t := VarArrayCreate([0, n, 0, n, 0, n], 12);
  t[0, 0, 0] := cost[0, 0, 0];
  for i := 0 to n do
    for j := 0 to n do
      for k := 0 to n do
        if (i > 0) or (j > 0) or (k > 0) then
        begin
          best := 1000000000;
          if (i > 0) and (t[i - 1, j, k] < best) then
            best := t[i - 1, j, k];
          if (j > 0) and (t[i, j - 1, k] < best) then
            best := t[i, j - 1, k];
          if (k > 0) and (t[i, j, k - 1] < best) then
            best := t[i, j, k - 1];
          t[i, j, k] := best + cost[i, j, k];
        end;
  Result := t[n, n, n];
end;

function Work(n, rounds: Integer): Integer;
var cost: Variant; i, j, k, round, total, seed: Integer;
begin
  cost := VarArrayCreate([0, n, 0, n, 0, n], 17);
  total := 0;
  seed := 17;
  for round := 1 to rounds do
  begin
    for i := 0 to n do
      for j := 0 to n do
        for k := 0 to n do
        begin
          seed := (seed * 1103 + 12345) mod 65536;
          cost[i, j, k] := (seed div 256) mod 9 + 1;
        end;
    total := total + Cheapest(cost, n);
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(30, 2)));
end.
