uses EvUnit;
var f, n;
begin
  f := TEvForm.Create(nil);
  f.FailOn := 'timer';
  f.Timer1.Enabled := True;
  WriteLn(f.ShowModal);
  f.Free;
  n := 0;
  WriteLn(10 mod n);
end
