{ base64 of a text of another length in a routine, the letters kept as
  codes in an array, decoded by the letters' ranges instead of a table. }
function Value(c: Integer): Integer;
begin
  if c >= 97 then Result := c - 71
  else if c >= 65 then Result := c - 65
  else if c >= 48 then Result := c + 4
  else if c = 43 then Result := 62
  else Result := 63;
end;

function Work(n, rounds: Integer): Integer;
var alpha, s: string; codes: Variant;
    i, k, b1, b2, b3, v, round, total, check, len: Integer;
begin
  alpha := 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  s := '';
  for i := 1 to n do
    s := s + Chr(40 + (i * 11 + i div 5) mod 80);
  codes := VarArrayCreate([0, (n div 3) * 4], 12);
  total := 0;
  for round := 1 to rounds do
  begin
    k := 0;
    i := 1;
    while i + 2 <= n do
    begin
      b1 := Ord(s[i]); b2 := Ord(s[i + 1]); b3 := Ord(s[i + 2]);
      codes[k] := Ord(alpha[b1 div 4 + 1]);
      codes[k + 1] := Ord(alpha[(b1 mod 4) * 16 + b2 div 16 + 1]);
      codes[k + 2] := Ord(alpha[(b2 mod 16) * 4 + b3 div 64 + 1]);
      codes[k + 3] := Ord(alpha[b3 mod 64 + 1]);
      k := k + 4;
      i := i + 3;
    end;
    len := k;
    check := 0;
    k := 0;
    while k < len do
    begin
      v := ((Value(codes[k]) * 64 + Value(codes[k + 1])) * 64 + Value(codes[k + 2])) * 64 + Value(codes[k + 3]);
      check := (check * 5 + v div 65536 + (v div 256) mod 256 * 3 + v mod 256 * 7) mod 1000003;
      k := k + 4;
    end;
    total := (total + check + len) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(6000, 2)));
end.
