{ steps of heat spreading through a cube of Doubles (typed arrays): each
  inner cell of the next cube the mean of its six neighbours in this one,
  the third index outermost; the two cubes change places every step. }
function Work(n, rounds: Integer): Integer;
var a, b, t: Variant; i, j, k, round: Integer; sum: Double;
begin
  a := VarArrayCreate([0, n + 1, 0, n + 1, 0, n + 1], 5);
  b := VarArrayCreate([0, n + 1, 0, n + 1, 0, n + 1], 5);
  for i := 0 to n + 1 do
    for j := 0 to n + 1 do
      for k := 0 to n + 1 do
      begin
        a[i, j, k] := ((i * 7 + j * 3 + k) mod 11) / 2;
        b[i, j, k] := a[i, j, k];
      end;
  for round := 1 to rounds do
  begin
    for k := 1 to n do
      for j := 1 to n do
        for i := 1 to n do
          b[i, j, k] := (a[i - 1, j, k] + a[i + 1, j, k] + a[i, j - 1, k] + a[i, j + 1, k]
                         + a[i, j, k - 1] + a[i, j, k + 1]) / 6;
    t := a;
    a := b;
    b := t;
    t := 0;
  end;
  sum := 0;
  for i := 1 to n do
    for j := 1 to n do
      for k := 1 to n do
        sum := sum + a[i, j, k] * ((i + j + k) mod 5);
  Result := Trunc(sum * 100);
end;

begin
  WriteLn(IntToStr(Work(22, 6)));
end.
