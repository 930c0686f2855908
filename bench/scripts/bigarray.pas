{ A large array: filled, then read. compare-lua's memory rows make it of
  other element kinds too. }
var a: Variant; i, s: Integer;
begin
  a := VarArrayCreate([0, 4999999], 12);
  for i := 0 to 4999999 do
    a[i] := i mod 100;
  s := 0;
  for i := 0 to 4999999 do
    s := s + a[i];
  WriteLn(IntToStr(s));
end.
