uses SelfUse;
begin
end.
