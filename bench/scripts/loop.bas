DIM s, i
s = 0
FOR i = 1 TO 10000000
  s = s + i
NEXT
Writeln(IntToStr(s))
