var queue, dist: array[10000]; dx, dy: array[4];
    n, round, head, tail, cur, x, y, d, nx, ny, k, total: Integer;

function Open(x, y: Integer): Boolean;
begin
  if (x < 0) or (y < 0) or (x >= n) or (y >= n) then
    Result := False
  else
    Result := (x * 7 + y * 13 + round) mod 11 <> 5;
end;

procedure Push(v: Integer);
begin
  queue[tail] := v;
  tail := tail + 1;
end;

function Pop: Integer;
begin
  Result := queue[head];
  head := head + 1;
end;

begin
  n := 100;
  dx[0] := 1; dy[0] := 0;
  dx[1] := -1; dy[1] := 0;
  dx[2] := 0; dy[2] := 1;
  dx[3] := 0; dy[3] := -1;
  total := 0;
  for round := 1 to 10 do
  begin
    for k := 0 to n * n - 1 do
      dist[k] := -1;
    dist[0] := 0;
    head := 0;
    tail := 0;
    Push(0);
    while head < tail do
    begin
      cur := Pop;
      x := cur mod n;
      y := cur div n;
      for d := 0 to 3 do
      begin
        nx := x + dx[d];
        ny := y + dy[d];
        if Open(nx, ny) then
        begin
          k := ny * n + nx;
          if dist[k] < 0 then
          begin
            dist[k] := dist[cur] + 1;
            Push(k);
          end;
        end;
      end;
    end;
    total := total + tail + dist[queue[tail - 1]];
  end;
  WriteLn(IntToStr(total));
end.
