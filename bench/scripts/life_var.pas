{ steps of the game of life on a two-dimensional Variant grid with a
  border of dead cells: each cell's eight neighbours summed, the next
  generation written to a second grid and copied back. }
function Work(n, rounds: Integer): Integer;
var g, h: Variant; i, j, c, seed, round, alive: Integer;
begin
  g := VarArrayCreate([0, n + 1, 0, n + 1], 12);
  h := VarArrayCreate([0, n + 1, 0, n + 1], 12);
  seed := 3;
  for i := 0 to n + 1 do
    for j := 0 to n + 1 do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      if (i > 0) and (i <= n) and (j > 0) and (j <= n) and ((seed div 256) mod 3 = 0) then
        g[i, j] := 1
      else
        g[i, j] := 0;
      h[i, j] := 0;
    end;
  for round := 1 to rounds do
  begin
    for i := 1 to n do
      for j := 1 to n do
      begin
        c := g[i - 1, j - 1] + g[i - 1, j] + g[i - 1, j + 1] + g[i, j - 1] + g[i, j + 1]
             + g[i + 1, j - 1] + g[i + 1, j] + g[i + 1, j + 1];
        if (c = 3) or ((c = 2) and (g[i, j] = 1)) then
          h[i, j] := 1
        else
          h[i, j] := 0;
      end;
    for i := 1 to n do
      for j := 1 to n do
        g[i, j] := h[i, j];
  end;
  alive := 0;
  for i := 1 to n do
    for j := 1 to n do
      alive := alive + g[i, j];
  Result := alive;
end;

begin
  WriteLn(IntToStr(Work(60, 8)));
end.
