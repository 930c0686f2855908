var n, zero: Integer;

function Safe(a, b: Integer): Integer;
begin
  try
    Result := a div b;
  except
    Result := -1;
  end;
end;

function WithFinally(a: Integer): Integer;
begin
  Result := 0;
  try
    Result := a * 2;
    if a > 5 then exit;
    Result := Result + 1;
  finally
    WriteLn('finally');
  end;
end;

begin
  zero := 0;
  WriteLn(Safe(10, 2));
  WriteLn(Safe(10, zero));
  WriteLn(WithFinally(3));
  WriteLn(WithFinally(8));
  n := 0;
  try
    try
      n := 10 div zero;
    finally
      WriteLn('inner finally');
    end;
  except
    WriteLn('caught');
  end;
  for n := 1 to 3 do
  begin
    try
      if n = 2 then continue;
      WriteLn(n);
    finally
      WriteLn('cleanup');
    end;
  end;
end.
