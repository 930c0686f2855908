{ Union-find with path halving and union by size over pseudo-random
  pairs, the components counted as they join. }
function Work(n, rounds: Integer): Integer;
var parent, size: Variant; i, a, b, t, round, seed, comps, total: Integer;
begin
  parent := VarArrayCreate([0, n - 1], 12);
  size := VarArrayCreate([0, n - 1], 12);
  seed := 3;
  total := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      parent[i] := i;
      size[i] := 1;
    end;
    comps := n;
    for i := 1 to n do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      a := (seed div 16) mod n;
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      b := (seed div 16) mod n;
      while parent[a] <> a do
      begin
        parent[a] := parent[parent[a]];
        a := parent[a];
      end;
      while parent[b] <> b do
      begin
        parent[b] := parent[parent[b]];
        b := parent[b];
      end;
      if a <> b then
      begin
        if size[a] < size[b] then begin t := a; a := b; b := t; end;
        parent[b] := a;
        size[a] := size[a] + size[b];
        comps := comps - 1;
      end;
    end;
    total := total + comps;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(20000, 2)));
end.
