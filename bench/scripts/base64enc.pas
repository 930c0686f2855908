// Base64 of a text of 300,000 characters: four characters of the alphabet
// joined to the result for every three of the text.
var alpha: array[64];
    letters, src, enc: string;
    i, n, b0, b1, b2: Integer;
begin
  letters := 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for i := 0 to 63 do
    alpha[i] := Copy(letters, i + 1, 1);
  src := '';
  for i := 1 to 300000 do
    src := src + Chr(32 + (i * 7) mod 95);
  enc := '';
  n := Length(src);
  i := 1;
  while i + 2 <= n do
  begin
    b0 := Ord(src[i]);
    b1 := Ord(src[i + 1]);
    b2 := Ord(src[i + 2]);
    enc := enc + alpha[b0 shr 2] + alpha[((b0 and 3) shl 4) or (b1 shr 4)]
               + alpha[((b1 and 15) shl 2) or (b2 shr 6)] + alpha[b2 and 63];
    i := i + 3;
  end;
  WriteLn(IntToStr(Length(enc)) + ' ' + Copy(enc, 1, 16) + ' ' + Copy(enc, Length(enc) - 15, 16));
end.
