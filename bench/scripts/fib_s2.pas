function Fib(n: Integer): Integer;
begin
  if n < 2 then
  begin
    Result := n;
    Exit;
  end;
  Result := Fib(n - 2) + Fib(n - 1);
end;
begin
  Writeln(IntToStr(Fib(32)));
end.
