uses Again;
var f, g, a, b;
begin
  f := TAgainForm.Create(nil);
  f.Show;
  f.Depth := 0;
  a := TButton.Create(f); a.Parent := f; a.OnClick := 'Twice';
  try
    a.Click;
  finally
    WriteLn('after ' + IntToStr(f.Depth) + ' handlers');
    f.Free;
  end;
end
