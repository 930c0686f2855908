{ CRC32 with the table a global declared array of Cardinals, the sum
  taken by a function of the text. The bitwise operators work on 32
  bits, so each right shift is masked to make it a logical one. }
var table: array[0..255] of Cardinal;

procedure MakeTable;
var i, k, c: Integer;
begin
  for i := 0 to 255 do
  begin
    c := i;
    for k := 1 to 8 do
      if (c and 1) = 1 then c := ((c shr 1) and $7FFFFFFF) xor $EDB88320 else c := (c shr 1) and $7FFFFFFF;
    table[i] := c;
  end;
end;

function Crc(s: string): Int64;
var i, c: Integer;
begin
  c := $FFFFFFFF;
  for i := 1 to Length(s) do
    c := ((c shr 8) and $FFFFFF) xor table[(c xor Ord(s[i])) and $FF];
  c := c xor $FFFFFFFF;
  if c < 0 then Result := c + 4294967296 else Result := c;
end;

function Work(n, rounds: Integer): Integer;
var s: string; i, round: Integer; total: Int64;
begin
  MakeTable;
  s := '';
  for i := 1 to n do
    s := s + Chr(32 + (i * 7 + i div 13) mod 90);
  total := 0;
  for round := 1 to rounds do
    total := (total + Crc(s) + round) mod 1000000007;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(20000, 80)));
end.
