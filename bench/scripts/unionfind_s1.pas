{ Union-find with a recursive Find that compresses the whole path and
  union by rank, over global declared arrays. }
var parent, rank: array[30000];

function Find(x: Integer): Integer;
begin
  if parent[x] <> x then
    parent[x] := Find(parent[x]);
  Result := parent[x];
end;

function Union(a, b: Integer): Boolean;
begin
  a := Find(a);
  b := Find(b);
  Result := a <> b;
  if not Result then Exit;
  if rank[a] < rank[b] then
    parent[a] := b
  else if rank[a] > rank[b] then
    parent[b] := a
  else
  begin
    parent[b] := a;
    rank[a] := rank[a] + 1;
  end;
end;

function Work(n, rounds: Integer): Integer;
var i, a, b, round, seed, comps, total: Integer;
begin
  seed := 3;
  total := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      parent[i] := i;
      rank[i] := 0;
    end;
    comps := n;
    for i := 1 to n do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      a := (seed div 16) mod n;
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      b := (seed div 16) mod n;
      if Union(a, b) then comps := comps - 1;
    end;
    total := total + comps;
    for i := 0 to n - 1 do
      total := (total + Find(i) mod 7) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(20000, 18)));
end.
