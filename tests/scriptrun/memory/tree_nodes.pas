// Three million nodes added to a shown form's tree view.
uses BigUnit;
var f, i;
begin
  f := TBigForm.Create(nil);
  f.Show;
  for i := 1 to 3000000 do
    f.T.Items.Add(nil, 'Node');
  f.ShowModal;
  WriteLn(f.T.Items.Count);
end
