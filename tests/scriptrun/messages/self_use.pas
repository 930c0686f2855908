uses SelfUse;
begin
  WriteLn(1);
end.
