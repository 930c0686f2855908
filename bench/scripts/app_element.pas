// a[k] := a[k] + piece + ',': a text and a separator joined to an element of an array.
var a: array[4]; piece: string; i, k: Integer;
begin
  piece := 'abc';
  k := 2;
  a[k] := '';
  for i := 1 to 200000 do
    a[k] := a[k] + piece + ',';
  WriteLn(IntToStr(Length(a[k])) + ' ' + Copy(a[k], Length(a[k]) - 9, 10));
end.
