procedure Hi;
begin
  WriteLn(3);
end;
begin
  Hi;
end.
