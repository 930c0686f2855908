var a, b: Variant; round, i, j, n, cap, total: Integer;
begin
  total := 0;
  for round := 1 to 10 do
  begin
    cap := 4;
    n := 0;
    a := VarArrayCreate([0, cap - 1], 12);
    for i := 1 to 50000 do
    begin
      if n = cap then
      begin
        b := VarArrayCreate([0, cap * 2 - 1], 12);
        for j := 0 to n - 1 do
          b[j] := a[j];
        a := b;
        cap := cap * 2;
      end;
      a[n] := (i * 7 + round) mod 1000;
      n := n + 1;
    end;
    for j := 0 to n - 1 do
      total := (total + a[j]) mod 1000000;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(cap));
end.
