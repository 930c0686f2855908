{ flood on a two-dimensional grid of another shape, the stack holding
  the cells' columns and rows in two arrays. }
function Work(w, h, rounds: Integer): Integer;
var grid, sx, sy: Variant; x, y, i, j, top, regions, largest, size, seed, round: Integer;
begin
  grid := VarArrayCreate([0, h - 1, 0, w - 1], 12);
  sx := VarArrayCreate([0, w * h], 12);
  sy := VarArrayCreate([0, w * h], 12);
  seed := 5;
  regions := 0;
  largest := 0;
  for round := 1 to rounds do
  begin
    for j := 0 to h - 1 do
      for i := 0 to w - 1 do
      begin
        seed := (seed * 1103 + 12345) mod 65536;
        if seed mod 100 < 40 then grid[j, i] := 1 else grid[j, i] := 0;
      end;
    for j := 0 to h - 1 do
      for i := 0 to w - 1 do
        if grid[j, i] = 0 then
        begin
          regions := regions + 1;
          size := 0;
          grid[j, i] := 2;
          top := 0;
          sx[0] := i;
          sy[0] := j;
          while top >= 0 do
          begin
            x := sx[top];
            y := sy[top];
            top := top - 1;
            size := size + 1;
            if (x > 0) and (grid[y, x - 1] = 0) then begin grid[y, x - 1] := 2; top := top + 1; sx[top] := x - 1; sy[top] := y; end;
            if (x < w - 1) and (grid[y, x + 1] = 0) then begin grid[y, x + 1] := 2; top := top + 1; sx[top] := x + 1; sy[top] := y; end;
            if (y > 0) and (grid[y - 1, x] = 0) then begin grid[y - 1, x] := 2; top := top + 1; sx[top] := x; sy[top] := y - 1; end;
            if (y < h - 1) and (grid[y + 1, x] = 0) then begin grid[y + 1, x] := 2; top := top + 1; sx[top] := x; sy[top] := y + 1; end;
          end;
          if size > largest then largest := size;
        end;
  end;
  Result := regions * 100000 + largest;
end;

begin
  WriteLn(IntToStr(Work(150, 120, 2)));
end.
