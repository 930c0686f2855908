' Two statements that store into the text they start from, and nothing
' else a fast path takes but the jump over the routines' part.
DIM s, a
s = "x"
a = "y"
s = s & a & ";"
s = s & "<" & a & ">"
WriteLn(s)
