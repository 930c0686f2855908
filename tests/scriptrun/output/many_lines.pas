var
  i: Integer;
begin
  for i := 1 to 20000 do
    WriteLn('line ' + IntToStr(i));
end.
