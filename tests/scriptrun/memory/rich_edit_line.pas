// A text of 150 million characters given to a shown form's control.
uses BigUnit;
var f, s;
begin
  f := TBigForm.Create(nil);
  f.Show;
  s := 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx';
  while Length(s) < 75000000 do
    s := s + s;
  s := s + Copy(s, 1, 150000000 - Length(s));
  f.R.Text := s;
  s := '';
  f.ShowModal;
  WriteLn(Length(f.R.Text));
end
