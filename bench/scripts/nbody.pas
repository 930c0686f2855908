{ The n-body kernel: five bodies in arrays of Doubles by coordinate,
  advanced in steps, the energy printed as a whole number. }
function Energy(n: Integer; x, y, z, vx, vy, vz, m: Variant): Double;
var i, j: Integer; e, dx, dy, dz: Double;
begin
  e := 0.0;
  for i := 0 to n - 1 do
  begin
    e := e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]);
    for j := i + 1 to n - 1 do
    begin
      dx := x[i] - x[j];
      dy := y[i] - y[j];
      dz := z[i] - z[j];
      e := e - m[i] * m[j] / Sqrt(dx * dx + dy * dy + dz * dz);
    end;
  end;
  Result := e;
end;

function Work(steps, rounds: Integer): Integer;
var x, y, z, vx, vy, vz, m: Variant;
    i, j, n, s, round: Integer; dx, dy, dz, d2, mag, dt: Double;
begin
  n := 5;
  x := VarArrayCreate([0, n - 1], 12); y := VarArrayCreate([0, n - 1], 12); z := VarArrayCreate([0, n - 1], 12);
  vx := VarArrayCreate([0, n - 1], 12); vy := VarArrayCreate([0, n - 1], 12); vz := VarArrayCreate([0, n - 1], 12);
  m := VarArrayCreate([0, n - 1], 12);
  dt := 0.01;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      x[i] := i * 1.5 - 3.0; y[i] := (i mod 3) * 0.7 - 0.5; z[i] := (i mod 2) * 0.3;
      vx[i] := (i mod 2) * 0.2 - 0.1; vy[i] := 0.05 * i; vz[i] := -0.02 * i;
      m[i] := 1.0 + i * 0.25;
    end;
    for s := 1 to steps do
    begin
      for i := 0 to n - 1 do
        for j := i + 1 to n - 1 do
        begin
          dx := x[i] - x[j];
          dy := y[i] - y[j];
          dz := z[i] - z[j];
          d2 := dx * dx + dy * dy + dz * dz;
          mag := dt / (d2 * Sqrt(d2));
          vx[i] := vx[i] - dx * m[j] * mag;
          vy[i] := vy[i] - dy * m[j] * mag;
          vz[i] := vz[i] - dz * m[j] * mag;
          vx[j] := vx[j] + dx * m[i] * mag;
          vy[j] := vy[j] + dy * m[i] * mag;
          vz[j] := vz[j] + dz * m[i] * mag;
        end;
      for i := 0 to n - 1 do
      begin
        x[i] := x[i] + dt * vx[i];
        y[i] := y[i] + dt * vy[i];
        z[i] := z[i] + dt * vz[i];
      end;
    end;
  end;
  Result := Trunc(Energy(n, x, y, z, vx, vy, vz, m) * 1000000000);
end;

begin
  WriteLn(IntToStr(Work(5000, 2)));
end.
