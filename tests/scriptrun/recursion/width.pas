uses Again;
var f, g, a, b;
begin
  f := TAgainForm.Create(nil);
  f.Show;
  f.Depth := 0;
  a := TPanel.Create(f); a.Parent := f; a.OnResize := 'Width';
  try
    a.Width := 50;
  finally
    WriteLn('after ' + IntToStr(f.Depth) + ' handlers');
    f.Free;
  end;
end
