{ A hash map of numbers to counts in parallel arrays of keys and values,
  open addressing with linear probing: counted into, then looked up. }
function Work(n, rounds: Integer): Integer;
var keys, vals: Variant; i, k, h, round, size, mask, seed, total, distinct: Integer;
begin
  size := 8192;
  mask := size - 1;
  keys := VarArrayCreate([0, size - 1], 12);
  vals := VarArrayCreate([0, size - 1], 12);
  total := 0;
  seed := 1;
  for round := 1 to rounds do
  begin
    for i := 0 to size - 1 do
    begin
      keys[i] := -1;
      vals[i] := 0;
    end;
    distinct := 0;
    for i := 1 to n do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      k := (seed div 64) mod 5000;
      h := (k * 31 + 7) and mask;
      while (keys[h] <> -1) and (keys[h] <> k) do
        h := (h + 1) and mask;
      if keys[h] = -1 then
      begin
        keys[h] := k;
        distinct := distinct + 1;
      end;
      vals[h] := vals[h] + 1;
    end;
    for k := 0 to 4999 do
    begin
      h := (k * 31 + 7) and mask;
      while (keys[h] <> -1) and (keys[h] <> k) do
        h := (h + 1) and mask;
      if keys[h] = k then total := (total + vals[h] * (k mod 13 + 1)) mod 1000000007;
    end;
    total := (total + distinct) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(20000, 2)));
end.
