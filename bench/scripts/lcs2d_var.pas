{ lcs with the whole table kept: a two-dimensional Variant array filled
  row by row, t[i, j] := t[i - 1, j - 1] + 1 where the items agree, the
  items in two Variant arrays of numbers. }
function Lcs(a, b: Variant; la, lb: Integer): Integer;
var t: Variant; i, j: Integer;
begin
  t := VarArrayCreate([0, la, 0, lb], 12);
  for i := 0 to la do
    t[i, 0] := 0;
  for j := 0 to lb do
    t[0, j] := 0;
  for i := 1 to la do
    for j := 1 to lb do
      if a[i] = b[j] then
        t[i, j] := t[i - 1, j - 1] + 1
      else if t[i - 1, j] >= t[i, j - 1] then
        t[i, j] := t[i - 1, j]
      else
        t[i, j] := t[i, j - 1];
  Result := t[la, lb];
end;

function Work(n, rounds: Integer): Integer;
var a, b: Variant; i, round, total, seed: Integer;
begin
  total := 0;
  seed := 7;
  a := VarArrayCreate([1, n], 12);
  b := VarArrayCreate([1, n], 12);
  for round := 1 to rounds do
  begin
    for i := 1 to n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      a[i] := (seed div 256) mod 6;
      seed := (seed * 1103 + 12345) mod 65536;
      b[i] := (seed div 256) mod 6;
    end;
    total := total + Lcs(a, b, n, n);
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(160, 2)));
end.
