' Errors raised by the library and by the script, caught, and cleaned up
' after.
DIM n

SUB Check(v)
  IF v < 0 THEN Raise("negative value")
END SUB

TRY
  n = StrToInt("12a")
  WriteLn("not reached")
EXCEPT
  WriteLn("caught: " & LastExceptionMessage)
END TRY
TRY
  TRY
    Check(-1)
  FINALLY
    WriteLn("cleanup")
  END TRY
CATCH
  WriteLn("outer: " & LastExceptionMessage)
END TRY
TRY
  Check(1)
  WriteLn("no error")
EXCEPT
  WriteLn("not reached")
END
n = 0
TRY
  n = 10 DIV n
EXCEPT
  WriteLn(LastExceptionClassName)
END TRY
