uses DbgUnit;
var f;
begin
  f := TDbgForm.Create(nil);
  WriteLn(f.ShowModal = mrOk);
  WriteLn(f.Label1.Caption);
  f.Button1.Click;
  WriteLn(f.Button1.Caption);
  f.Free;
end
