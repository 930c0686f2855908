uses Again;
var f, g, a, b;
begin
  f := TAgainForm.Create(nil);
  f.Show;
  f.Depth := 0;
  a := TEdit.Create(f); a.Parent := f; a.OnChange := 'Text';
  a.Text := 'y';
  WriteLn('after ' + IntToStr(f.Depth) + ' handlers');
  f.Free;
end
