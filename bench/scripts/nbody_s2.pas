{ n-body with each body a row of one two-dimensional array of Doubles
  (position, velocity, mass by column), indexed b[i, k]. }
function Work(steps, rounds: Integer): Integer;
var b: Variant; i, j, n, s, round: Integer; dx, dy, dz, d2, mag, dt, e: Double;
begin
  n := 5;
  b := VarArrayCreate([0, n - 1, 0, 6], 5);
  dt := 0.01;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      b[i, 0] := i * 1.5 - 3.0; b[i, 1] := (i mod 3) * 0.7 - 0.5; b[i, 2] := (i mod 2) * 0.3;
      b[i, 3] := (i mod 2) * 0.2 - 0.1; b[i, 4] := 0.05 * i; b[i, 5] := -0.02 * i;
      b[i, 6] := 1.0 + i * 0.25;
    end;
    for s := 1 to steps do
    begin
      for i := 0 to n - 1 do
        for j := i + 1 to n - 1 do
        begin
          dx := b[i, 0] - b[j, 0];
          dy := b[i, 1] - b[j, 1];
          dz := b[i, 2] - b[j, 2];
          d2 := dx * dx + dy * dy + dz * dz;
          mag := dt / (d2 * Sqrt(d2));
          b[i, 3] := b[i, 3] - dx * b[j, 6] * mag;
          b[i, 4] := b[i, 4] - dy * b[j, 6] * mag;
          b[i, 5] := b[i, 5] - dz * b[j, 6] * mag;
          b[j, 3] := b[j, 3] + dx * b[i, 6] * mag;
          b[j, 4] := b[j, 4] + dy * b[i, 6] * mag;
          b[j, 5] := b[j, 5] + dz * b[i, 6] * mag;
        end;
      for i := 0 to n - 1 do
      begin
        b[i, 0] := b[i, 0] + dt * b[i, 3];
        b[i, 1] := b[i, 1] + dt * b[i, 4];
        b[i, 2] := b[i, 2] + dt * b[i, 5];
      end;
    end;
  end;
  e := 0.0;
  for i := 0 to n - 1 do
  begin
    e := e + 0.5 * b[i, 6] * (b[i, 3] * b[i, 3] + b[i, 4] * b[i, 4] + b[i, 5] * b[i, 5]);
    for j := i + 1 to n - 1 do
    begin
      dx := b[i, 0] - b[j, 0];
      dy := b[i, 1] - b[j, 1];
      dz := b[i, 2] - b[j, 2];
      e := e - b[i, 6] * b[j, 6] / Sqrt(dx * dx + dy * dy + dz * dz);
    end;
  end;
  Result := Trunc(e * 1000000000);
end;

begin
  WriteLn(IntToStr(Work(5000, 12)));
end.
