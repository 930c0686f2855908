var queue, seen: array[9600];
    w, h, round, head, tail, cur, x, y, k, total: Integer;

function Free(x, y: Integer): Boolean;
begin
  Result := (x >= 0) and (x < w) and (y >= 0) and (y < h) and ((x xor y + round) mod 7 <> 3);
end;

procedure Visit(x, y, d: Integer);
begin
  if Free(x, y) then
    if seen[y * w + x] < 0 then
    begin
      seen[y * w + x] := d;
      queue[tail] := y * w + x;
      tail := tail + 1;
    end;
end;

begin
  w := 120;
  h := 80;
  total := 0;
  for round := 1 to 10 do
  begin
    for k := 0 to w * h - 1 do
      seen[k] := -1;
    seen[0] := 0;
    queue[0] := 0;
    head := 0;
    tail := 1;
    while head < tail do
    begin
      cur := queue[head];
      head := head + 1;
      x := cur mod w;
      y := cur div w;
      Visit(x + 1, y, seen[cur] + 1);
      Visit(x - 1, y, seen[cur] + 1);
      Visit(x, y + 1, seen[cur] + 1);
      Visit(x, y - 1, seen[cur] + 1);
    end;
    total := total + tail * 3 + seen[queue[tail - 1]];
  end;
  WriteLn(IntToStr(total));
end.
