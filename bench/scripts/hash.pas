var keys, table: array[16384];
    n, i, round, k, h, probes, found, total: Integer;
begin
  n := 6000;
  for i := 0 to n - 1 do
    keys[i] := (i * 2654435 + 12345) and 1048575;
  total := 0;
  for round := 1 to 10 do
  begin
    for i := 0 to 16383 do
      table[i] := -1;
    probes := 0;
    for i := 0 to n - 1 do
    begin
      k := keys[i];
      h := ((k shl 5) xor (k shr 3) xor (k * round)) and 16383;
      while (table[h] >= 0) and (table[h] <> k) do
      begin
        h := (h + 1) and 16383;
        probes := probes + 1;
      end;
      table[h] := k;
    end;
    found := 0;
    for i := 0 to n - 1 do
    begin
      k := keys[(i * 7) mod n] xor (i and 1);
      h := ((k shl 5) xor (k shr 3) xor (k * round)) and 16383;
      while (table[h] >= 0) and (table[h] <> k) do
        h := (h + 1) and 16383;
      if table[h] = k then found := found + 1;
    end;
    total := total + probes + found;
  end;
  WriteLn(IntToStr(total));
end.
