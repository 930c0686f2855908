{$CLASS TDivider}
// A class whose method fails for a zero.
function Divide(N): Integer;
begin
  Result := 10 div N;
end;

begin
end
