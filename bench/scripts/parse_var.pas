var line, key: string; i, p, total, keys: Integer;
begin
  total := 0;
  keys := 0;
  for i := 1 to 30000 do
  begin
    line := 'item' + IntToStr(i mod 997) + '=' + IntToStr(i * 7 mod 1000);
    p := Pos('=', line);
    key := Copy(line, 1, p - 1);
    total := total + StrToInt(Copy(line, p + 1, Length(line) - p)) * 2;
    if key = 'item5' then keys := keys + 1;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(keys));
end.
