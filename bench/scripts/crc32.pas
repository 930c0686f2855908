{ CRC32 of a text by a table of 256 entries, the table built bit by bit.
  The bitwise operators work on 32 bits, so a right shift is masked to
  make it a logical one. }
function Work(n, rounds: Integer): Integer;
var table: Variant; s: string; i, k, round, c, crc: Integer; total: Int64;
begin
  table := VarArrayCreate([0, 255], 12);
  for i := 0 to 255 do
  begin
    c := i;
    for k := 1 to 8 do
      if (c and 1) = 1 then c := ((c shr 1) and $7FFFFFFF) xor $EDB88320 else c := (c shr 1) and $7FFFFFFF;
    table[i] := c;
  end;
  s := '';
  for i := 1 to n do
    s := s + Chr(32 + (i * 7 + i div 13) mod 90);
  total := 0;
  for round := 1 to rounds do
  begin
    crc := $FFFFFFFF;
    for i := 1 to n do
      crc := ((crc shr 8) and $FFFFFF) xor table[(crc xor Ord(s[i])) and 255];
    crc := crc xor $FFFFFFFF;
    if crc < 0 then total := total + crc + 4294967296 else total := total + crc;
    total := (total + round) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(20000, 4)));
end.
