var h: array[5001];
    size, i, round, seed, x, total, last, bad: Integer;

procedure HeapPush(v: Integer);
var c, p, t: Integer;
begin
  size := size + 1;
  c := size;
  h[c] := v;
  while c > 1 do
  begin
    p := c div 2;
    if h[p] <= h[c] then Break;
    t := h[p]; h[p] := h[c]; h[c] := t;
    c := p;
  end;
end;

function HeapPop: Integer;
var c, p, t: Integer;
begin
  Result := h[1];
  h[1] := h[size];
  size := size - 1;
  p := 1;
  while p * 2 <= size do
  begin
    c := p * 2;
    if (c < size) and (h[c + 1] < h[c]) then c := c + 1;
    if h[p] <= h[c] then Break;
    t := h[p]; h[p] := h[c]; h[c] := t;
    p := c;
  end;
end;

begin
  total := 0;
  bad := 0;
  seed := 7;
  for round := 1 to 10 do
  begin
    size := 0;
    for i := 1 to 5000 do
    begin
      seed := (seed * 75 + 74) mod 65537;
      HeapPush(seed);
    end;
    last := -1;
    while size > 0 do
    begin
      x := HeapPop;
      if x < last then bad := bad + 1;
      last := x;
      total := (total + x) mod 1000000;
    end;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(bad));
end.
