' Statements that store into the text they start from, joined with two or
' more pieces: variables, ByRef arguments, elements and records' fields,
' pieces of every kind, texts held elsewhere too, and pieces that fail.
DIM s, t, u, piece, i, n
DIM alpha, a, recs

SUB AddTo(ByRef d, x)
  d = d & x & ";"
END SUB

SUB Twice(ByRef d, ByRef e)
  d = d + e + e
END SUB

FUNCTION Build(k)
  DIM loc, j
  loc = ""
  FOR j = 1 TO k
    loc = loc & j & ","
  NEXT
  Build = loc
END FUNCTION

alpha = ["A", "B", "C", "D"]
a = ["", "", ""]
piece = "ab"
s = ""
FOR i = 1 TO 5
  s = s & piece & ","
NEXT
WriteLn(s)
s = ""
FOR i = 1 TO 5
  s = s + IntToStr(i * 7) + ","
NEXT
WriteLn(s)
t = "xyz"
s = ""
FOR i = 0 TO 15
  s = s + alpha[i DIV 4] + alpha[i MOD 4]
NEXT
WriteLn(s)
s = ""
FOR i = 1 TO 3
  s = s & Copy(t, i, 2) & Chr(64 + i) & "-"
NEXT
WriteLn(s)
WriteLn(Build(6))
u = "v"
FOR i = 1 TO 3
  AddTo(u, i)
NEXT
WriteLn(u)
s = "base"
t = s
s = s + "+" + "1"
WriteLn(t & " " & s)
a[0] = "e"
FOR i = 1 TO 4
  a[0] = a[0] & i & "."
NEXT
a[1] = a[0]
a[0] = a[0] + "x" + "y"
WriteLn(a[0] & " " & a[1])
recs = [["name", 0], ["other", 1]]
FOR i = 1 TO 3
  recs[1][0] = recs[1][0] & "." & i
NEXT
WriteLn(recs[1][0] & " " & recs[0][0])
s = "ab"
Twice(s, s)
WriteLn(s)
s = "q"
AddTo(s, s)
WriteLn(s)
s = "12"
s = s & 5 & "x"
WriteLn(s)
n = 1
n = n + 2 + 3
WriteLn(n)
s = "kept"
i = 9
TRY
  s = s & "a" & alpha[i] & "b"
EXCEPT
  WriteLn("error: " & LastExceptionMessage)
END TRY
WriteLn(s)
s = s & "." & "end"
WriteLn(s)
