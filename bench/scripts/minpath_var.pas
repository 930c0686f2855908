{ the cheapest path from corner to corner of a two-dimensional Variant
  grid of costs, moving right or down: a table d[i, j] of the least sums,
  each from its upper and left neighbours. }
function Work(n, rounds: Integer): Integer;
var cost, d: Variant; i, j, seed, round, total: Integer;
begin
  cost := VarArrayCreate([1, n, 1, n], 12);
  d := VarArrayCreate([1, n, 1, n], 12);
  seed := 11;
  total := 0;
  for round := 1 to rounds do
  begin
    for i := 1 to n do
      for j := 1 to n do
      begin
        seed := (seed * 1103 + 12345) mod 65536;
        cost[i, j] := (seed div 256) mod 10;
      end;
    d[1, 1] := cost[1, 1];
    for j := 2 to n do
      d[1, j] := d[1, j - 1] + cost[1, j];
    for i := 2 to n do
    begin
      d[i, 1] := d[i - 1, 1] + cost[i, 1];
      for j := 2 to n do
        if d[i - 1, j] < d[i, j - 1] then
          d[i, j] := d[i - 1, j] + cost[i, j]
        else
          d[i, j] := d[i, j - 1] + cost[i, j];
    end;
    total := total + d[n, n];
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(120, 4)));
end.
