uses DbgUnit;
var f;
begin
  f := TDbgForm.Create(nil);
  f.Button1.Click;
  f.Button1.Click;
  WriteLn('after the clicks');
  f.Free;
end
