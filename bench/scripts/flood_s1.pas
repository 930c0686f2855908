{ Flood fill on a two-dimensional grid g[y, x], the explicit stack two
  arrays of coordinates, the four neighbours taken from arrays of steps. }
function Work(w, h, rounds: Integer): Integer;
var g, sx, sy, dx, dy: Variant; x, y, nx, ny, d, top, regions, largest, size, seed, round: Integer;
begin
  g := VarArrayCreate([0, h - 1, 0, w - 1], 12);
  sx := VarArrayCreate([0, w * h], 12);
  sy := VarArrayCreate([0, w * h], 12);
  dx := VarArrayCreate([0, 3], 12);
  dy := VarArrayCreate([0, 3], 12);
  dx[0] := 1; dy[0] := 0; dx[1] := -1; dy[1] := 0;
  dx[2] := 0; dy[2] := 1; dx[3] := 0; dy[3] := -1;
  seed := 11;
  regions := 0;
  largest := 0;
  for round := 1 to rounds do
  begin
    for y := 0 to h - 1 do
      for x := 0 to w - 1 do
      begin
        seed := (seed * 1103 + 12345) mod 65536;
        if seed mod 100 < 38 then g[y, x] := 1 else g[y, x] := 0;
      end;
    for y := 0 to h - 1 do
      for x := 0 to w - 1 do
        if g[y, x] = 0 then
        begin
          regions := regions + 1;
          size := 0;
          g[y, x] := 2;
          top := 0;
          sx[0] := x;
          sy[0] := y;
          while top >= 0 do
          begin
            nx := sx[top];
            ny := sy[top];
            top := top - 1;
            size := size + 1;
            for d := 0 to 3 do
              if (nx + dx[d] >= 0) and (nx + dx[d] < w) and (ny + dy[d] >= 0) and (ny + dy[d] < h) then
                if g[ny + dy[d], nx + dx[d]] = 0 then
                begin
                  g[ny + dy[d], nx + dx[d]] := 2;
                  top := top + 1;
                  sx[top] := nx + dx[d];
                  sy[top] := ny + dy[d];
                end;
          end;
          if size > largest then largest := size;
        end;
  end;
  Result := regions * 100000 + largest;
end;

begin
  WriteLn(IntToStr(Work(200, 100, 15)));
end.
