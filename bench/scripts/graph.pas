var head, link, dest, queue, dist: array[40000];
    n, m, e, i, u, v, qh, qt, round, total, far: Integer;
begin
  n := 8000;
  m := 0;
  for i := 0 to n - 1 do
    head[i] := -1;
  { an edge list per node, kept as indexes into link and dest }
  for i := 0 to n - 1 do
  begin
    u := i;
    v := (i * 37 + 11) mod n;
    dest[m] := v; link[m] := head[u]; head[u] := m; m := m + 1;
    dest[m] := u; link[m] := head[v]; head[v] := m; m := m + 1;
    v := (i + 1) mod n;
    dest[m] := v; link[m] := head[u]; head[u] := m; m := m + 1;
  end;
  total := 0;
  for round := 1 to 10 do
  begin
    for i := 0 to n - 1 do
      dist[i] := -1;
    u := (round * 97) mod n;
    dist[u] := 0;
    queue[0] := u;
    qh := 0;
    qt := 1;
    far := 0;
    while qh < qt do
    begin
      u := queue[qh];
      qh := qh + 1;
      e := head[u];
      while e >= 0 do
      begin
        v := dest[e];
        if dist[v] < 0 then
        begin
          dist[v] := dist[u] + 1;
          if dist[v] > far then far := dist[v];
          queue[qt] := v;
          qt := qt + 1;
        end;
        e := link[e];
      end;
    end;
    total := total + far * 1000 + dist[(round * 13) mod n];
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(qt));
end.
