uses Again;
var f, g, a, b;
begin
  f := TAgainForm.Create(nil);
  f.Show;
  f.Depth := 0;
  g := TAgainForm.Create(nil); g.Depth := 0; a := TButton.Create(f); a.Parent := f; a.OnClick := 'Cross'; b := TButton.Create(g); b.Parent := g; b.OnClick := 'Cross'; f.Other := b; g.Other := a;
  try
    a.Click;
  finally
    g.Free;
    WriteLn('after ' + IntToStr(f.Depth) + ' handlers');
    f.Free;
  end;
end
