{ A hash map with texts as keys in parallel arrays of keys and counts,
  the hash summed over the key's characters, linear probing. }
function Hash(k: string): Integer;
var i, h: Integer;
begin
  h := 0;
  for i := 1 to Length(k) do
    h := (h * 31 + Ord(k[i])) and 1048575;
  Result := h;
end;

function Work(n, rounds: Integer): Integer;
var keys, vals: Variant; k: string; i, h, round, size, mask, seed, total, distinct: Integer;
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
      keys[i] := '';
      vals[i] := 0;
    end;
    distinct := 0;
    for i := 1 to n do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      k := 'key' + IntToStr((seed div 64) mod 5000);
      h := Hash(k) and mask;
      while (keys[h] <> '') and (keys[h] <> k) do
        h := (h + 1) and mask;
      if keys[h] = '' then
      begin
        keys[h] := k;
        distinct := distinct + 1;
      end;
      vals[h] := vals[h] + 1;
    end;
    for i := 0 to 4999 do
    begin
      k := 'key' + IntToStr(i);
      h := Hash(k) and mask;
      while (keys[h] <> '') and (keys[h] <> k) do
        h := (h + 1) and mask;
      if keys[h] = k then total := (total + vals[h] * (i mod 13 + 1)) mod 1000000007;
    end;
    total := (total + distinct) mod 1000000007;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(20000, 8)));
end.
