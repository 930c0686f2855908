FUNCTION Fib(n)
  IF n < 2 THEN Fib = n ELSE Fib = Fib(n - 1) + Fib(n - 2)
END FUNCTION
Writeln(IntToStr(Fib(27)))
