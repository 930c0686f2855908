{ Matrix product with each matrix an array of rows of Doubles, the
  elements reached as a[i][k]. }
function NewMatrix(n: Integer): Variant;
var i: Integer;
begin
  Result := VarArrayCreate([0, n - 1], 12);
  for i := 0 to n - 1 do
    Result[i] := VarArrayCreate([0, n - 1], 5);
end;

function Work(n, rounds: Integer): Integer;
var a, b, c: Variant; i, j, k, round: Integer; s, total: Double;
begin
  a := NewMatrix(n);
  b := NewMatrix(n);
  c := NewMatrix(n);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
    begin
      a[i][j] := ((i * 3 + j) mod 10) * 0.5;
      b[i][j] := ((i + j * 7) mod 10) * 0.25;
    end;
  total := 0.0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
      begin
        s := round;
        for k := 0 to n - 1 do
          s := s + a[i][k] * b[k][j];
        c[i][j] := s;
      end;
    for i := 0 to n - 1 do
      total := total + c[i][(i * 7 + round) mod n];
  end;
  Result := Trunc(total * 8) + Trunc(c[n - 1][n - 1]);
end;

begin
  WriteLn(IntToStr(Work(60, 16)));
end.
