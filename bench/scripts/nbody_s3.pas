{ n-body with positions and velocities as arrays of rows of three
  Doubles (p[i][k]), the axes walked by an inner loop. }
function Work(steps, rounds: Integer): Integer;
var p, v, m, d: Variant; i, j, k, n, s, round: Integer; d2, mag, dt, e: Double;
begin
  n := 5;
  p := VarArrayCreate([0, n - 1], 12);
  v := VarArrayCreate([0, n - 1], 12);
  m := VarArrayCreate([0, n - 1], 5);
  d := VarArrayCreate([0, 2], 5);
  for i := 0 to n - 1 do
  begin
    p[i] := VarArrayCreate([0, 2], 5);
    v[i] := VarArrayCreate([0, 2], 5);
  end;
  dt := 0.01;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      p[i][0] := i * 1.5 - 3.0; p[i][1] := (i mod 3) * 0.7 - 0.5; p[i][2] := (i mod 2) * 0.3;
      v[i][0] := (i mod 2) * 0.2 - 0.1; v[i][1] := 0.05 * i; v[i][2] := -0.02 * i;
      m[i] := 1.0 + i * 0.25;
    end;
    for s := 1 to steps do
    begin
      for i := 0 to n - 1 do
        for j := i + 1 to n - 1 do
        begin
          d2 := 0.0;
          for k := 0 to 2 do
          begin
            d[k] := p[i][k] - p[j][k];
            d2 := d2 + d[k] * d[k];
          end;
          mag := dt / (d2 * Sqrt(d2));
          for k := 0 to 2 do
          begin
            v[i][k] := v[i][k] - d[k] * m[j] * mag;
            v[j][k] := v[j][k] + d[k] * m[i] * mag;
          end;
        end;
      for i := 0 to n - 1 do
        for k := 0 to 2 do
          p[i][k] := p[i][k] + dt * v[i][k];
    end;
  end;
  e := 0.0;
  for i := 0 to n - 1 do
  begin
    e := e + 0.5 * m[i] * (v[i][0] * v[i][0] + v[i][1] * v[i][1] + v[i][2] * v[i][2]);
    for j := i + 1 to n - 1 do
    begin
      d2 := 0.0;
      for k := 0 to 2 do
        d2 := d2 + (p[i][k] - p[j][k]) * (p[i][k] - p[j][k]);
      e := e - m[i] * m[j] / Sqrt(d2);
    end;
  end;
  Result := Trunc(e * 1000000000);
end;

begin
  WriteLn(IntToStr(Work(4000, 6)));
end.
