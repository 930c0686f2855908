var parts: array[1000];
    i, t, n, hits: Integer;
begin
  n := 1000;
  for i := 0 to n - 1 do
    parts[i] := [i * 7 mod 500, i * 13 mod 500, i mod 7 - 3, i mod 5 - 2, 'p' + IntToStr(i)];
  hits := 0;
  for t := 1 to 20 do
    for i := 0 to n - 1 do
    begin
      parts[i][0] := parts[i][0] + parts[i][2] * 2;
      parts[i][1] := parts[i][1] + parts[i][3];
      if (parts[i][0] < 0) or (parts[i][0] > 500) then parts[i][2] := -parts[i][2];
      if (parts[i][1] < 0) or (parts[i][1] > 500) then parts[i][3] := -parts[i][3];
      if parts[i][0] = parts[i][1] then hits := hits + 1;
    end;
  WriteLn(IntToStr(hits) + ' ' + IntToStr(parts[n - 1][0]) + ' ' + IntToStr(parts[n - 1][1]) + ' ' + parts[n - 1][4]);
end.
