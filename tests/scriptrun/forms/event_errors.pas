uses EvUnit;
// Errors of the events a statement sets off are that statement's: a
// try-except around it takes them, a try-finally runs its finally part,
// and uncaught they end the run. An event the message loop delivers (a
// timer while a modal form waits) is reported and the run goes on.
var f;
begin
  f := TEvForm.Create(nil);
  f.Show;
  f.FailOn := 'click change resize close';
  try
    f.Button1.Click;
    WriteLn('not after Click');
  except
    WriteLn('Click: ' + LastExceptionMessage);
  end;
  try
    f.Edit1.Text := 'changed';
    WriteLn('not after Text');
  except
    WriteLn('Text: ' + LastExceptionMessage);
  end;
  try
    f.Panel1.Width := 77;
    WriteLn('not after Width');
  except
    WriteLn('Width: ' + LastExceptionMessage);
  end;
  try
    f.ClickIt;
    WriteLn('not after ClickIt');
  except
    WriteLn('ClickIt: ' + LastExceptionMessage);
  end;
  try
    f.Close;
    WriteLn('not after Close');
  except
    WriteLn('Close: ' + LastExceptionMessage);
  end;
  f.FailOn := 'show';
  f.Hide;
  try
    WriteLn(f.ShowModal);
    WriteLn('not after ShowModal');
  except
    WriteLn('ShowModal: ' + LastExceptionMessage);
  end;
  f.FailOn := 'click';
  try
    try
      f.Button1.Click;
      WriteLn('not after Click');
    finally
      WriteLn('finally');
    end;
  except
    WriteLn('outer: ' + LastExceptionMessage);
  end;
  f.FailOn := 'timer';
  f.Hide;
  f.Timer1.Enabled := True;
  WriteLn('modal result ' + IntToStr(f.ShowModal));
  f.FailOn := 'click';
  try
    f.Button1.Click;
  finally
    WriteLn('finally of the last');
  end;
  WriteLn('not after the last click');
end
