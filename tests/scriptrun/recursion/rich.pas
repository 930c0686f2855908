uses Again;
var f, g, a, b;
begin
  f := TAgainForm.Create(nil);
  f.Show;
  f.Depth := 0;
  a := TRichEdit.Create(f); a.Parent := f; a.OnChange := 'Lines';
  try
    a.Lines.Add('y');
  finally
    WriteLn('after ' + IntToStr(f.Depth) + ' handlers');
    f.Free;
  end;
end
