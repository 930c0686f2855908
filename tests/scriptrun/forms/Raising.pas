// A unit whose routine fails for a zero.
procedure Boom(N);
begin
  WriteLn(10 div N);
end;

begin
end
