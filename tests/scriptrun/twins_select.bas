' Choosing among branches by value, with several values a branch and an
' else branch.
DIM i, s
FOR i = 0 TO 4
  SELECT CASE i
    CASE 1
      WriteLn("one")
    CASE 2, 3
      WriteLn(i & " is two or three")
    CASE ELSE
      WriteLn(i & " is other")
  END SELECT
NEXT
s = "b"
SELECT CASE s
  CASE "a"
    WriteLn("A")
  CASE "b"
    WriteLn("B")
END SELECT
SELECT CASE 7
  CASE 1
    WriteLn("never")
END SELECT
WriteLn("done")
