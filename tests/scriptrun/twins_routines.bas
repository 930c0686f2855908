' Functions with results, recursion, ByRef arguments, early exits and a
' forward declaration.
FUNCTION Twice(x AS Integer) AS Integer FORWARD

FUNCTION Fact(n AS Integer) AS Integer
  IF n <= 1 THEN
    Fact = 1
    EXIT FUNCTION
  END IF
  RETURN n * Fact(n - 1)
END FUNCTION

SUB AddTo(ByRef total, amount)
  total = total + amount
  amount = 0
END SUB

FUNCTION Twice(x AS Integer) AS Integer
  Twice = x * 2
END FUNCTION

FUNCTION Sign(n)
  Sign = "zero"
  IF n < 0 THEN
    Sign = "negative"
  ELSEIF n > 0 THEN
    Sign = "positive"
  END IF
END FUNCTION

DIM t, a
WriteLn(Fact(6))
t = 1
a = 5
AddTo(t, a)
AddTo(t, 10)
WriteLn(t & " " & a)
WriteLn(Twice(Twice(3)))
WriteLn(Sign(-4) & " " & Sign(0) & " " & Sign(9))
