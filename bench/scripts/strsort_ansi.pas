var names: array[1500]; n, i, j, round, seed, check: Integer; t: string;
begin
  n := 1500;
  seed := 12345;
  check := 0;
  for round := 1 to 4 do
  begin
    for i := 0 to n - 1 do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      names[i] := LeftBStr('key' + IntToStr(seed mod 100000), 8);
    end;
    for i := 1 to n - 1 do
    begin
      t := names[i];
      j := i - 1;
      while (j >= 0) and (names[j] > t) do
      begin
        names[j + 1] := names[j];
        j := j - 1;
      end;
      names[j + 1] := t;
    end;
    for i := 1 to n - 1 do
      if names[i - 1] > names[i] then check := check + 1;
  end;
  WriteLn(IntToStr(check) + ' ' + names[0] + ' ' + names[n div 2] + ' ' + names[n - 1]);
end.
