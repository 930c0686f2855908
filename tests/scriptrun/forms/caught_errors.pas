uses DbgUnit;
var f, b, n;
begin
  f := TDbgForm.Create(nil);
  try
    b := TButton.Create(nil);
  except
    WriteLn(LastExceptionMessage);
  end;
  b := TLabel.Create(f);
  b.Free;
  try
    WriteLn(b.Caption);
  except
    WriteLn(LastExceptionMessage);
  end;
  n := 0;
  try
    WriteLn(1 div n);
  except
    WriteLn(LastExceptionMessage);
  end;
  WriteLn(f.Guarded);
  f.Free;
end
