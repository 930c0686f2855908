{ Shortest paths from one node of a generated graph (edges in arrays by
  node), with a binary heap of distances and nodes in parallel arrays. }
function Work(n, rounds: Integer): Integer;
var first, target, weight, dist, hd, hn: Variant;
    i, k, e, m, seed, round, size, c, p, d, u, v, nd, t, total: Integer;
begin
  m := n * 4;
  first := VarArrayCreate([0, n], 12);
  target := VarArrayCreate([0, m - 1], 12);
  weight := VarArrayCreate([0, m - 1], 12);
  dist := VarArrayCreate([0, n - 1], 12);
  hd := VarArrayCreate([0, m + n], 12);
  hn := VarArrayCreate([0, m + n], 12);
  seed := 5;
  e := 0;
  for i := 0 to n - 1 do
  begin
    first[i] := e;
    for k := 1 to 4 do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      if k = 1 then target[e] := (i + 1) mod n else target[e] := (seed div 16) mod n;
      weight[e] := 1 + (seed div 4096) mod 100;
      e := e + 1;
    end;
  end;
  first[n] := e;
  total := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
      dist[i] := 1000000000;
    dist[(round * 7) mod n] := 0;
    size := 1;
    hd[1] := 0;
    hn[1] := (round * 7) mod n;
    while size > 0 do
    begin
      d := hd[1];
      u := hn[1];
      hd[1] := hd[size];
      hn[1] := hn[size];
      size := size - 1;
      p := 1;
      while p * 2 <= size do
      begin
        c := p * 2;
        if (c < size) and (hd[c + 1] < hd[c]) then c := c + 1;
        if hd[p] <= hd[c] then Break;
        t := hd[p]; hd[p] := hd[c]; hd[c] := t;
        t := hn[p]; hn[p] := hn[c]; hn[c] := t;
        p := c;
      end;
      if d = dist[u] then
        for e := first[u] to first[u + 1] - 1 do
        begin
          v := target[e];
          nd := d + weight[e];
          if nd < dist[v] then
          begin
            dist[v] := nd;
            size := size + 1;
            c := size;
            hd[c] := nd;
            hn[c] := v;
            while c > 1 do
            begin
              p := c div 2;
              if hd[p] <= hd[c] then Break;
              t := hd[p]; hd[p] := hd[c]; hd[c] := t;
              t := hn[p]; hn[p] := hn[c]; hn[c] := t;
              c := p;
            end;
          end;
        end;
    end;
    for i := 0 to n - 1 do
      total := (total + dist[i] * (i mod 7 + 1)) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(3000, 2)));
end.
