
uses Cycle1;

procedure Hi;
begin
end;

begin
end.
