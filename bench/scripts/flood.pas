{ A flood fill with a stack of its own: the regions of a grid of walls
  counted and measured, each filled from its first cell. }
function Work(w, h, rounds: Integer): Integer;
var grid, stack: Variant; x, y, p, top, q, regions, largest, size, seed, round: Integer;
begin
  grid := VarArrayCreate([0, w * h - 1], 12);
  stack := VarArrayCreate([0, w * h], 12);
  seed := 11;
  regions := 0;
  largest := 0;
  for round := 1 to rounds do
  begin
  for p := 0 to w * h - 1 do
  begin
    seed := (seed * 1103 + 12345) mod 65536;
    if seed mod 100 < 38 then grid[p] := 1 else grid[p] := 0;
  end;
  for p := 0 to w * h - 1 do
    if grid[p] = 0 then
    begin
      regions := regions + 1;
      size := 0;
      grid[p] := 2;
      top := 0;
      stack[0] := p;
      while top >= 0 do
      begin
        q := stack[top];
        top := top - 1;
        size := size + 1;
        x := q mod w;
        y := q div w;
        if (x > 0) and (grid[q - 1] = 0) then begin grid[q - 1] := 2; top := top + 1; stack[top] := q - 1; end;
        if (x < w - 1) and (grid[q + 1] = 0) then begin grid[q + 1] := 2; top := top + 1; stack[top] := q + 1; end;
        if (y > 0) and (grid[q - w] = 0) then begin grid[q - w] := 2; top := top + 1; stack[top] := q - w; end;
        if (y < h - 1) and (grid[q + w] = 0) then begin grid[q + w] := 2; top := top + 1; stack[top] := q + w; end;
      end;
      if size > largest then largest := size;
    end;
  end;
  Result := regions * 100000 + largest;
end;

begin
  WriteLn(IntToStr(Work(200, 100, 2)));
end.
