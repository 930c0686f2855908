{ Dijkstra with a heap of entries that are pairs (distance, node) made by
  an array constant [d, v], compared and moved whole. }
function Work(n, rounds: Integer): Integer;
var first, target, weight, dist, heap, top, t: Variant;
    i, k, e, m, seed, round, size, c, p, d, u, v, nd, total: Integer;
begin
  m := n * 4;
  first := VarArrayCreate([0, n], 12);
  target := VarArrayCreate([0, m - 1], 12);
  weight := VarArrayCreate([0, m - 1], 12);
  dist := VarArrayCreate([0, n - 1], 12);
  heap := VarArrayCreate([0, m + n], 12);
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
    heap[1] := [0, (round * 7) mod n];
    while size > 0 do
    begin
      top := heap[1];
      d := top[0];
      u := top[1];
      heap[1] := heap[size];
      size := size - 1;
      p := 1;
      while p * 2 <= size do
      begin
        c := p * 2;
        if (c < size) and (heap[c + 1][0] < heap[c][0]) then c := c + 1;
        if heap[p][0] <= heap[c][0] then Break;
        t := heap[p]; heap[p] := heap[c]; heap[c] := t;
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
            heap[c] := [nd, v];
            while c > 1 do
            begin
              p := c div 2;
              if heap[p][0] <= heap[c][0] then Break;
              t := heap[p]; heap[p] := heap[c]; heap[c] := t;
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
  WriteLn(IntToStr(Work(3000, 30)));
end.
