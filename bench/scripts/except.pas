var i, ok, failed, len: Integer;
begin
  ok := 0;
  failed := 0;
  len := 0;
  for i := 1 to 20000 do
  begin
    try
      if i mod 3 = 0 then Raise('bad ' + IntToStr(i mod 10));
      ok := ok + 1;
    except
      failed := failed + 1;
      len := len + Length(LastExceptionMessage);
    end;
  end;
  WriteLn(IntToStr(ok) + ' ' + IntToStr(failed) + ' ' + IntToStr(len));
end.
