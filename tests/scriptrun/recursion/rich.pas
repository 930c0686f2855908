uses Again;
var f, g, a, b;
begin
  f := TAgainForm.Create(nil);
  f.Show;
  f.Depth := 0;
  a := TRichEdit.Create(f); a.Parent := f; a.OnChange := 'Lines';
  a.Lines.Add('y');
  WriteLn('after ' + IntToStr(f.Depth) + ' handlers');
  f.Free;
end
