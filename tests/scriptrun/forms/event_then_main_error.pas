uses DbgUnit;
var f, n;
begin
  f := TDbgForm.Create(nil);
  f.Button1.Click;
  f.Button1.Click;
  f.Free;
  n := 0;
  WriteLn(10 mod n);
end
