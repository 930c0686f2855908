uses SelfForm;
var f;
begin
  f := TSelfForm.Create(nil);
  WriteLn(f.Made.Text);
  WriteLn(f.Lbl.Caption);
  WriteLn(f.Hello('main'));
  f.Caption := 'Renamed';
  WriteLn(f.Hello('again'));
  f.Free;
end
