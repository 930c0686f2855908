{ unionfind with a Find routine that compresses the whole path, on
  declared arrays of another size, joined by rank. }
var parent, rank: array[30000];

function Find(x: Integer): Integer;
var r, nx: Integer;
begin
  r := x;
  while parent[r] <> r do
    r := parent[r];
  while parent[x] <> r do
  begin
    nx := parent[x];
    parent[x] := r;
    x := nx;
  end;
  Result := r;
end;

function Work(n, rounds: Integer): Integer;
var i, a, b, round, seed, comps, total: Integer;
begin
  seed := 8;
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
      a := Find((seed div 16) mod n);
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      b := Find((seed div 16) mod n);
      if a <> b then
      begin
        if rank[a] < rank[b] then parent[a] := b
        else if rank[a] > rank[b] then parent[b] := a
        else
        begin
          parent[b] := a;
          rank[a] := rank[a] + 1;
        end;
        comps := comps - 1;
      end;
    end;
    total := total + comps;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(30000, 2)));
end.
