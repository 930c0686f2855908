var nxt, key: array[1202];
    free, first, i, round, k, p, q, total, count: Integer;
begin
  total := 0;
  for round := 1 to 10 do
  begin
    { a sorted list kept as next indexes; 0 ends it }
    first := 0;
    free := 1;
    for i := 1 to 1200 do
    begin
      k := (i * 7919 + round * 13) mod 10007;
      key[free] := k;
      p := 0;
      q := first;
      while (q <> 0) and (key[q] < k) do
      begin
        p := q;
        q := nxt[q];
      end;
      nxt[free] := q;
      if p = 0 then first := free else nxt[p] := free;
      free := free + 1;
      if i mod 4 = 0 then
      begin
        { unlink the second node }
        p := nxt[first];
        if p <> 0 then nxt[first] := nxt[p];
      end;
    end;
    count := 0;
    q := first;
    while q <> 0 do
    begin
      count := count + 1;
      total := (total + key[q] * count) mod 1000000;
      q := nxt[q];
    end;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(count));
end.
