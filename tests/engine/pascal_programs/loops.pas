var i, j, total: Integer;
begin
  total := 0;
  for i := 1 to 10 do
    total := total + i;
  WriteLn(total);
  for i := 10 downto 1 do
  begin
    if i mod 3 = 0 then continue;
    if i < 4 then break;
    WriteLn(i);
  end;
  i := 0;
  while i < 5 do
  begin
    i := i + 1;
    if i = 2 then continue;
    WriteLn(i * 10);
  end;
  j := 100;
  repeat
    j := j - 7;
  until j < 80;
  WriteLn(j);
  total := 0;
  for i := 1 to 4 do
    for j := 1 to 4 do
    begin
      if j > i then break;
      total := total + j;
    end;
  WriteLn(total);
end.
