{ n-body with the bodies in global declared arrays (one per coordinate)
  and each step a procedure of its own, the energy a function. }
var x, y, z, vx, vy, vz, m: array[5] of Double; n: Integer;

procedure Advance(dt: Double);
var i, j: Integer; dx, dy, dz, d2, mag, mi, mj: Double;
begin
  for i := 0 to n - 1 do
  begin
    mi := m[i];
    for j := i + 1 to n - 1 do
    begin
      dx := x[i] - x[j];
      dy := y[i] - y[j];
      dz := z[i] - z[j];
      d2 := dx * dx + dy * dy + dz * dz;
      mag := dt / (d2 * Sqrt(d2));
      mj := m[j] * mag;
      vx[i] := vx[i] - dx * mj;
      vy[i] := vy[i] - dy * mj;
      vz[i] := vz[i] - dz * mj;
      vx[j] := vx[j] + dx * mi * mag;
      vy[j] := vy[j] + dy * mi * mag;
      vz[j] := vz[j] + dz * mi * mag;
    end;
  end;
  for i := 0 to n - 1 do
  begin
    x[i] := x[i] + dt * vx[i];
    y[i] := y[i] + dt * vy[i];
    z[i] := z[i] + dt * vz[i];
  end;
end;

function Energy: Double;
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
var i, s, round: Integer;
begin
  n := 5;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      x[i] := i * 1.5 - 3.0; y[i] := (i mod 3) * 0.7 - 0.5; z[i] := (i mod 2) * 0.3;
      vx[i] := (i mod 2) * 0.2 - 0.1; vy[i] := 0.05 * i; vz[i] := -0.02 * i;
      m[i] := 1.0 + i * 0.25;
    end;
    for s := 1 to steps do
      Advance(0.01);
  end;
  Result := Trunc(Energy * 1000000000);
end;

begin
  WriteLn(IntToStr(Work(5000, 12)));
end.
