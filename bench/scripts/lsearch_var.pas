var names: array[50];
    i, j, k, hits, misses: Integer; q: string;
begin
  for i := 0 to 49 do
    names[i] := 'Name' + Chr(65 + i mod 26) + IntToStr(i * 37 mod 100);
  hits := 0;
  misses := 0;
  for j := 1 to 2000 do
  begin
    q := LowerCase(names[j * 13 mod 50]);
    if j mod 4 = 0 then q := q + 'x';
    k := -1;
    for i := 0 to 49 do
      if LowerCase(names[i]) = LowerCase(q) then
      begin
        k := i;
        Break;
      end;
    if k >= 0 then hits := hits + k else misses := misses + 1;
  end;
  WriteLn(IntToStr(hits) + ' ' + IntToStr(misses));
end.
