' Loops counting up and down, with fractional and negative steps, loops
' that run no pass, leaving loops early, and a loop whose control variable
' is a ByRef argument (the caller's variable counts).
SUB CountUp(ByRef n)
  FOR n = 1 TO 3
    WriteLn(n)
  NEXT
END SUB

DIM i, s, x, line
line = ""
FOR i = 10 TO 1 STEP -1
  line = line & i & " "
NEXT
WriteLn(line)
line = ""
FOR i = 10 TO 1 STEP -3
  line = line & i & " " : NEXT
WriteLn(line)
s = 0
FOR i = 5 TO 1
  s = s + 1
NEXT
WriteLn("no pass " & s)
x = 0
FOR i = 1 TO 2 STEP 0.5
  x = x + 1
NEXT
WriteLn(x)
i = 0
DO WHILE i < 4
  i = i + 1
LOOP
WriteLn("while " & i)
DO
  i = i - 1
  IF i = 2 THEN EXIT DO
LOOP UNTIL i < 0
WriteLn("repeat " & i)
s = 0
FOR i = 1 TO 100
  IF i > 4 THEN EXIT FOR
  s = s + i
NEXT
WriteLn("break " & s)
DO
  i = i + 10
LOOP UNTIL TRUE
WriteLn("once " & i)
s = 100
CountUp(s)
WriteLn("var argument " & s)
s = 0
FOR i = 1 TO 2 STEP 9223372036854775807
  s = s + 1
NEXT
WriteLn("largest step " & s & " " & i)
s = 0
FOR i = 9223372036854775807 TO 0 STEP -9223372036854775807
  s = s + 1
NEXT
WriteLn("down from the largest " & s & " " & i)
s = 0
FOR i = 9000000000000000000 TO 1 STEP -8999999999999999999
  s = s + 1
NEXT
WriteLn("large steps down " & s & " " & i)
s = 0
FOR i = "9223372036854775806" TO "9223372036854775807"
  s = s + 1
NEXT
WriteLn("texts to the largest " & s)
s = 0
FOR i = "9223372036854775805" TO "9223372036854775806"
  s = s + 1
NEXT
WriteLn("texts near the largest " & s)
s = 0
FOR i = "2147483646" TO "2147483647"
  s = s + 1
NEXT
WriteLn("texts " & s & " " & i)
s = 0
FOR i = "9" TO "10"
  s = s + 1
NEXT
WriteLn("texts of two lengths " & s)
