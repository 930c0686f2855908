uses Cycle1;
begin
  WriteLn(1);
end.
