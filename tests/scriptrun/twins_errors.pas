// Errors raised by the library and by the script, caught, and cleaned up
// after.
var n: Integer;

procedure Check(v: Integer);
begin
  if v < 0 then Raise('negative value');
end;

begin
  try
    n := StrToInt('12a');
    WriteLn('not reached');
  except
    WriteLn('caught: ' + LastExceptionMessage);
  end;
  try
    try
      Check(-1);
    finally
      WriteLn('cleanup');
    end;
  except
    WriteLn('outer: ' + LastExceptionMessage);
  end;
  try
    Check(1);
    WriteLn('no error');
  except
    WriteLn('not reached');
  end;
  n := 0;
  try
    n := 10 div n;
  except
    WriteLn(LastExceptionClassName);
  end;
end.
