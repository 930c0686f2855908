uses Cycle2;
begin
end.
