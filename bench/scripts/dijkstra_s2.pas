{ Dijkstra over global declared arrays, the heap's push and pop
  procedures of their own (the popped entry through var parameters). }
var first, target, weight, dist: array[40000]; hd, hn: array[60000]; size: Integer;

procedure Push(d, v: Integer);
var c, p, t: Integer;
begin
  size := size + 1;
  c := size;
  hd[c] := d;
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

procedure Pop(var d, u: Integer);
var c, p, t: Integer;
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
end;

function Work(n, rounds: Integer): Integer;
var i, k, e, seed, round, d, u, v, nd, total: Integer;
begin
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
    size := 0;
    Push(0, (round * 7) mod n);
    while size > 0 do
    begin
      Pop(d, u);
      if d = dist[u] then
        for e := first[u] to first[u + 1] - 1 do
        begin
          v := target[e];
          nd := d + weight[e];
          if nd < dist[v] then
          begin
            dist[v] := nd;
            Push(nd, v);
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
