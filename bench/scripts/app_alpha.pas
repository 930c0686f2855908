// enc := enc + alpha[..] + alpha[..]: two elements of an array of characters joined to a variable.
var alpha: array[64]; enc: string; i: Integer;
begin
  for i := 0 to 63 do
    alpha[i] := Chr(48 + i);
  enc := '';
  for i := 1 to 200000 do
    enc := enc + alpha[i and 63] + alpha[(i shr 6) and 63];
  WriteLn(IntToStr(Length(enc)) + ' ' + Copy(enc, Length(enc) - 9, 10));
end.
