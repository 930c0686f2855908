{ Base64: a text encoded by three-byte groups through the alphabet, then
  decoded back through a table of the letters' values and checked. }
function Work(n, rounds: Integer): Integer;
var alpha, s, enc: string; dec: Variant;
    i, b1, b2, b3, v, round, total, check, len: Integer;
begin
  alpha := 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  dec := VarArrayCreate([0, 255], 12);
  for i := 0 to 255 do
    dec[i] := 0;
  for i := 1 to 64 do
    dec[Ord(alpha[i])] := i - 1;
  s := '';
  for i := 1 to n do
    s := s + Chr(32 + (i * 13 + i div 7) mod 95);
  total := 0;
  for round := 1 to rounds do
  begin
    enc := '';
    i := 1;
    while i + 2 <= n do
    begin
      b1 := Ord(s[i]); b2 := Ord(s[i + 1]); b3 := Ord(s[i + 2]);
      enc := enc + alpha[(b1 shr 2) + 1] + alpha[((b1 and 3) shl 4) + (b2 shr 4) + 1]
        + alpha[((b2 and 15) shl 2) + (b3 shr 6) + 1] + alpha[(b3 and 63) + 1];
      i := i + 3;
    end;
    len := Length(enc);
    check := 0;
    i := 1;
    while i <= len do
    begin
      v := dec[Ord(enc[i])] shl 18 + dec[Ord(enc[i + 1])] shl 12 + dec[Ord(enc[i + 2])] shl 6 + dec[Ord(enc[i + 3])];
      check := (check * 7 + (v shr 16) + ((v shr 8) and 255) * 3 + (v and 255) * 5) mod 1000003;
      i := i + 4;
    end;
    total := (total + check + len) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(9000, 2)));
end.
