{ crc32 of a text of another length, as a routine called per round, the
  table in a declared array and the byte taken by its character code. }
var table: array[256];

function Crc(s: string): Integer;
var i, n, c: Integer;
begin
  c := -1;
  n := Length(s);
  for i := 1 to n do
    c := table[(c xor Ord(s[i])) and $FF] xor ((c shr 8) and $FFFFFF);
  Result := c xor $FFFFFFFF;
end;

function Work(n, rounds: Integer): Integer;
var s: string; i, k, round, c: Integer; total: Int64;
begin
  for i := 0 to 255 do
  begin
    c := i;
    for k := 1 to 8 do
      if Odd(c) then c := ((c shr 1) and $7FFFFFFF) xor $EDB88320 else c := (c shr 1) and $7FFFFFFF;
    table[i] := c;
  end;
  s := '';
  for i := 1 to n do
    s := s + Chr(48 + (i * 5 + i div 7) mod 75);
  total := 0;
  for round := 1 to rounds do
  begin
    c := Crc(s);
    if c < 0 then total := total + (c + 4294967296) mod 1000003 else total := total + c mod 1000003;
    total := (total + round) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(15000, 4)));
end.
