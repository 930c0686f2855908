{ nbody with seven bodies kept in one two-dimensional array (a row per
  body: position, velocity, mass) and the pair's step in a routine. }
var b: Variant;

procedure Pair(i, j: Integer; dt: Double);
var dx, dy, dz, d2, mag: Double;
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

function Work(steps, rounds: Integer): Integer;
var i, j, n, s, round: Integer; dt, e, dx, dy, dz: Double;
begin
  n := 7;
  b := VarArrayCreate([0, n - 1, 0, 6], 12);
  dt := 0.005;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      b[i, 0] := i * 1.25 - 4.0; b[i, 1] := (i mod 3) * 0.9 - 0.5; b[i, 2] := (i mod 2) * 0.4;
      b[i, 3] := (i mod 2) * 0.2 - 0.1; b[i, 4] := 0.03 * i; b[i, 5] := -0.01 * i;
      b[i, 6] := 0.5 + i * 0.3;
    end;
    for s := 1 to steps do
    begin
      for i := 0 to n - 1 do
        for j := i + 1 to n - 1 do
          Pair(i, j, dt);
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
      dx := b[i, 0] - b[j, 0]; dy := b[i, 1] - b[j, 1]; dz := b[i, 2] - b[j, 2];
      e := e - b[i, 6] * b[j, 6] / Sqrt(dx * dx + dy * dy + dz * dz);
    end;
  end;
  Result := Trunc(e * 1000000000);
end;

begin
  WriteLn(IntToStr(Work(2000, 2)));
end.
