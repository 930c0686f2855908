DIM s, i, n
s = ""
n = 0
FOR i = 1 TO 200000
  s = s + Chr(65 + (i MOD 26))
  IF Copy(s, Length(s), 1) = "Z" THEN n = n + 1
NEXT
Writeln(IntToStr(Length(s)) + " " + IntToStr(n) + " " + IntToStr(Pos("XYZ", s)))
