DIM i, t
t = 0
FOR i = 1 TO 1000000
  t = t + StrToInt(IntToStr(i MOD 1000))
NEXT
Writeln(IntToStr(t))
