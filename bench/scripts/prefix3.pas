{ three-dimensional prefix sums in a typed array of Integers: each pass
  adds to every element its lower neighbour along one index (the third
  index innermost in the first two passes, outermost in the last), then
  sums of boxes read from their eight corners. }
function Work(n, rounds: Integer): Integer;
var s: Variant; i, j, k, round, total, seed, a, b, c, x, y, z: Integer;
begin
  s := VarArrayCreate([0, n, 0, n, 0, n], 3);
  total := 0;
  seed := 9;
  for round := 1 to rounds do
  begin
    for i := 0 to n do
      for j := 0 to n do
        for k := 0 to n do
          if (i = 0) or (j = 0) or (k = 0) then
            s[i, j, k] := 0
          else
          begin
            seed := (seed * 1103 + 12345) mod 65536;
            s[i, j, k] := (seed div 256) mod 10;
          end;
    for i := 1 to n do
      for j := 1 to n do
        for k := 1 to n do
          s[i, j, k] := s[i, j, k] + s[i, j, k - 1];
    for i := 1 to n do
      for j := 1 to n do
        for k := 1 to n do
          s[i, j, k] := s[i, j, k] + s[i, j - 1, k];
    for k := 1 to n do
      for j := 1 to n do
        for i := 1 to n do
          s[i, j, k] := s[i, j, k] + s[i - 1, j, k];
    for i := 1 to 4 * n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      a := seed mod n;
      x := a + 1 + (seed div 64) mod (n - a);
      seed := (seed * 1103 + 12345) mod 65536;
      b := seed mod n;
      y := b + 1 + (seed div 64) mod (n - b);
      seed := (seed * 1103 + 12345) mod 65536;
      c := seed mod n;
      z := c + 1 + (seed div 64) mod (n - c);
      total := (total + s[x, y, z] - s[a, y, z] - s[x, b, z] - s[x, y, c] + s[a, b, z] + s[a, y, c]
                + s[x, b, c] - s[a, b, c]) mod 1000003;
    end;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(30, 3)));
end.
