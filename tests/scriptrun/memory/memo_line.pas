// A text of 100 million characters given to a shown form's control.
uses BigUnit;
var f, s;
begin
  f := TBigForm.Create(nil);
  f.Show;
  s := 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx';
  while Length(s) < 50000000 do
    s := s + s;
  s := s + Copy(s, 1, 100000000 - Length(s));
  f.M.Text := s;
  s := '';
  f.ShowModal;
  WriteLn(Length(f.M.Text));
end
