uses Raising, Divider, Broken, SumsUnit;
// Errors raised in a routine of another script (a unit's, an object's, an
// object's main block as it is made, a form's) that this script calls from
// inside a try-except are its to catch.
var d, b, f;
begin
  try
    Boom(0);
    WriteLn('not here');
  except
    WriteLn('unit: ' + LastExceptionMessage);
  end;
  d := TDivider.Create;
  try
    WriteLn(d.Divide(0));
  except
    WriteLn('object: ' + LastExceptionMessage);
  end;
  d.Free;
  try
    b := TBroken.Create;
    WriteLn('not here');
  except
    WriteLn('made: ' + LastExceptionMessage);
  end;
  f := TSums.Create(nil);
  try
    WriteLn(f.Ratio(1, 0));
  except
    WriteLn('form: ' + LastExceptionMessage);
  end;
  try
    try
      Boom(0);
    finally
      WriteLn('finally');
    end;
  except
    WriteLn('outer: ' + LastExceptionMessage);
  end;
  f.Free;
end
