var i, ok, failed, cleaned, len: Integer;

procedure Check(i: Integer);
begin
  try
    if i mod 5 = 0 then Raise('bad ' + IntToStr(i mod 10));
    ok := ok + 1;
  finally
    cleaned := cleaned + 1;
  end;
end;

begin
  ok := 0;
  failed := 0;
  cleaned := 0;
  len := 0;
  for i := 1 to 100000 do
  begin
    try
      Check(i);
    except
      failed := failed + 1;
      len := len + Length(LastExceptionMessage);
    end;
  end;
  WriteLn(IntToStr(ok) + ' ' + IntToStr(failed) + ' ' + IntToStr(cleaned) + ' ' + IntToStr(len));
end.
