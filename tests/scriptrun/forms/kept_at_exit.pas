uses KeptUnit;
var f;
begin
  f := TKeptForm.Create(nil);
  f.OnDestroy := 'Gone';
  WriteLn('end');
end
