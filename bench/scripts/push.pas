var a: Variant; n, cap: Integer;

procedure Push(v: Integer);
var b: Variant; j: Integer;
begin
  if n = cap then
  begin
    b := VarArrayCreate([0, cap * 2 + 1], 12);
    for j := 0 to n - 1 do
      b[j] := a[j];
    a := b;
    cap := cap * 2 + 2;
  end;
  a[n] := v;
  n := n + 1;
end;

var round, i, total: Integer;
begin
  total := 0;
  for round := 1 to 10 do
  begin
    n := 0;
    cap := 4;
    a := VarArrayCreate([0, cap - 1], 12);
    for i := 1 to 15000 do
      Push((i * 7 + round) mod 1000);
    for i := 0 to n - 1 do
      total := (total + a[i]) mod 1000000;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(cap));
end.
