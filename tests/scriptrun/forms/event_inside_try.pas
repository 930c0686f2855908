uses SumsUnit;
var f;
begin
  f := TSums.Create(nil);
  f.SetInsideTry;
  WriteLn('after');
  f.Free;
end
