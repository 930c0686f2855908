{ Base64 decoding: an encoded text (made once) read four letters at a
  time through a table of the letters' values, the bytes appended to the
  decoded text as characters, then checked. }
function Work(n, rounds: Integer): Integer;
var alpha, enc, dec: string; val: array[256];
    i, v, b1, b2, b3, round, total, check, len: Integer;
begin
  alpha := 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for i := 0 to 255 do
    val[i] := 0;
  for i := 1 to 64 do
    val[Ord(alpha[i])] := i - 1;
  enc := '';
  for i := 1 to n do
    enc := enc + alpha[(i * 13 + i div 7) mod 64 + 1];
  len := Length(enc);
  total := 0;
  for round := 1 to rounds do
  begin
    dec := '';
    i := 1;
    while i <= len do
    begin
      v := val[Ord(enc[i])] shl 18 + val[Ord(enc[i + 1])] shl 12 + val[Ord(enc[i + 2])] shl 6 + val[Ord(enc[i + 3])];
      dec := dec + Chr(v shr 16) + Chr((v shr 8) and 255) + Chr(v and 255);
      i := i + 4;
    end;
    check := 0;
    for i := 1 to Length(dec) do
      check := (check * 7 + Ord(dec[i])) mod 1000003;
    total := (total + check + Length(dec)) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(12000, 100)));
end.
