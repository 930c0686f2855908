// Three million items added to a shown form's list view.
uses BigUnit;
var f, i;
begin
  f := TBigForm.Create(nil);
  f.Show;
  for i := 1 to 3000000 do
    f.V.Items.Add;
  f.ShowModal;
  WriteLn(f.V.Items.Count);
end
