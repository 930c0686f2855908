procedure Push(var a: Variant; var n, cap: Integer; v: Integer);
var b: Variant; j: Integer;
begin
  if n = cap then
  begin
    cap := cap + cap div 2 + 1;
    b := VarArrayCreate([0, cap - 1], 12);
    for j := 0 to n - 1 do
      b[j] := a[j];
    a := b;
  end;
  a[n] := v;
  n := n + 1;
end;

var a: Variant; round, i, n, cap, total: Integer;
begin
  total := 0;
  for round := 1 to 10 do
  begin
    n := 0;
    cap := 2;
    a := VarArrayCreate([0, cap - 1], 12);
    for i := 1 to 20000 do
      Push(a, n, cap, (i * 13 + round) mod 997);
    for i := 0 to n - 1 do
      total := (total + a[i] * (i mod 3)) mod 1000000;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(cap));
end.
