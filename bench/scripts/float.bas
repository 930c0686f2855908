DIM x, i
x = 1.0
FOR i = 1 TO 5000000
  x = x * 0.999999 + 0.5 / i
NEXT
Writeln(FloatToStr(x))
