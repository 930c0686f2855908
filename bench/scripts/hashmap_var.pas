{ hashmap with text keys (numbers written out) in declared arrays of
  another size, a routine finding a key's slot. }
var keys, vals: array[4096];

function Slot(k: string; mask: Integer): Integer;
var h, i: Integer;
begin
  h := 0;
  for i := 1 to Length(k) do
    h := (h * 31 + Ord(k[i])) and mask;
  while (keys[h] <> '') and (keys[h] <> k) do
    h := (h + 1) and mask;
  Result := h;
end;

function Work(n, rounds: Integer): Integer;
var i, h, round, mask, seed, total: Integer; k: string;
begin
  mask := 4095;
  total := 0;
  seed := 2;
  for round := 1 to rounds do
  begin
    for i := 0 to mask do
    begin
      keys[i] := '';
      vals[i] := 0;
    end;
    for i := 1 to n do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      k := IntToStr((seed div 64) mod 2500);
      h := Slot(k, mask);
      keys[h] := k;
      vals[h] := vals[h] + 1;
    end;
    for i := 0 to 2499 do
    begin
      h := Slot(IntToStr(i), mask);
      if keys[h] <> '' then total := (total + vals[h] * (i mod 11 + 1)) mod 1000000007;
    end;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(10000, 2)));
end.
