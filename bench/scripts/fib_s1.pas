function Fib(n: Int64): Int64;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;
begin
  Writeln(IntToStr(Fib(32)));
end.
