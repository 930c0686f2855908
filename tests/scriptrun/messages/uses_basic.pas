uses BasUnit;
begin
  Hi;
end.
