' Text built by concatenation, with numbers and library routines.
DIM s, t, i
s = "audit"
t = s & "-" & UpperCase(s) & "-" & Length(s)
WriteLn(t)
s = ""
FOR i = 1 TO 5
  s = s & Chr(64 + i)
NEXT
WriteLn(s & " " & Copy(s, 2, 3) & " " & Pos("CD", s))
WriteLn("say ""hi"" " & "it's")
WriteLn(1 + 2 & 3 * 4)
WriteLn(2.5 & "|" & Trim("  x  ") & "|")
