uses MissingUnit;
var f;
begin
  f := TMissingForm.Create(nil);
  f.Button1.Click;
  WriteLn('made');
end
