{ a histogram of triples drawn by a routine, kept in a three-dimensional
  Variant array in the main block's variables: each count read, raised
  and written back, and halved when it passes a bound. }
var h: Variant; x, y, z, seed: Integer;

function Next: Integer;
begin
  seed := (seed * 1103 + 12345) mod 65536;
  Result := seed div 256;
end;

function Work(n, rounds: Integer): Integer;
var i, j, k, round, total: Integer;
begin
  h := VarArrayCreate([0, n - 1, 0, n - 1, 0, n - 1], 12);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      for k := 0 to n - 1 do
        h[i, j, k] := 0;
  seed := 1;
  for round := 1 to rounds do
    for i := 1 to 5000 do
    begin
      x := Next mod n;
      y := Next mod n;
      z := Next mod n;
      h[x, y, z] := h[x, y, z] + 1;
      if h[x, y, z] > 5 then
        h[x, y, z] := h[x, y, z] div 2;
      h[z, y, x] := h[z, y, x] + h[x, y, z] mod 2;
    end;
  total := 0;
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      for k := 0 to n - 1 do
        total := (total * 3 + h[i, j, k] * (i + 2 * j + 3 * k)) mod 1000003;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(12, 4)));
end.
