var nxt, val: Variant;
    n, i, j, round, cur, prev, total, steps: Integer;
begin
  n := 20000;
  nxt := VarArrayCreate([0, n - 1], 12);
  val := VarArrayCreate([0, n - 1], 12);
  { a permutation cycle: each slot's successor }
  j := 0;
  for i := 1 to n - 1 do
  begin
    nxt[j] := (j + 7919) mod n;
    val[j] := (j * 31 + 7) mod 1000;
    j := (j + 7919) mod n;
  end;
  nxt[j] := 0;
  val[j] := 1;
  total := 0;
  for round := 1 to 10 do
  begin
    cur := round mod n;
    prev := -1;
    steps := 0;
    while steps < n do
    begin
      total := (total + val[cur] + prev) mod 1000000;
      prev := cur;
      cur := nxt[cur];
      steps := steps + 1;
    end;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(cur) + ' ' + IntToStr(prev));
end.
