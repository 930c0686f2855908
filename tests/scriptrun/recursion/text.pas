uses Again;
var f, g, a, b;
begin
  f := TAgainForm.Create(nil);
  f.Show;
  f.Depth := 0;
  a := TEdit.Create(f); a.Parent := f; a.OnChange := 'Text';
  try
    a.Text := 'y';
  finally
    WriteLn('after ' + IntToStr(f.Depth) + ' handlers');
    f.Free;
  end;
end
