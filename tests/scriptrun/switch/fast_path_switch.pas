// Loops the machine runs in registers, fused statements and typed element
// accesses: a run with the fast paths binds records to them.
var a, c: Variant; i, s;
begin
  a := VarArrayCreate([0, 9], 3);
  c := VarArrayCreate([0, 9], 6);
  s := 0;
  for i := 0 to 9 do
  begin
    a[i] := i * 7 mod 5;
    c[i] := a[i] * 250000;
    s := s + a[i] * 3 - 1;
  end;
  WriteLn(s);
  WriteLn(c[9]);
end.
