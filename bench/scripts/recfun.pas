var pts: array[500];
    i, round, n, hits: Integer;
    acc, v: Variant;

function MakeVec(x, y: Integer): Variant;
begin
  Result := [x, y, x * x + y * y];
end;

function AddVec(a, b: Variant): Variant;
begin
  Result := MakeVec(a[0] + b[0], a[1] + b[1]);
end;

function Len2(v: Variant): Integer;
begin
  Result := v[2];
end;

procedure Wrap(var v: Variant);
begin
  if v[0] > 100 then v := MakeVec(v[0] - 200, v[1]);
  if v[1] > 100 then v := MakeVec(v[0], v[1] - 200);
end;

begin
  n := 500;
  for i := 0 to n - 1 do
    pts[i] := MakeVec(i mod 23 - 11, i mod 19 - 9);
  hits := 0;
  for round := 1 to 10 do
  begin
    acc := MakeVec(0, 0);
    for i := 0 to n - 1 do
    begin
      pts[i] := AddVec(pts[i], MakeVec(round mod 3 - 1, i mod 5 - 2));
      v := pts[i];
      Wrap(v);
      pts[i] := v;
      if Len2(v) < 400 then hits := hits + 1;
      acc := AddVec(acc, v);
    end;
  end;
  WriteLn(IntToStr(hits) + ' ' + IntToStr(acc[0]) + ' ' + IntToStr(acc[1]) + ' ' + IntToStr(Len2(acc)));
end.
