{ dp3.pas in another shape: the table a variable of the main block, filled
  with the first index innermost and the third outermost, the best of the
  three lower neighbours taken by a chain of ifs. }
var t: Variant;

function Lcs3(a, b, c: Variant; n: Integer): Integer;
var i, j, k: Integer;
begin
  t := VarArrayCreate([0, n, 0, n, 0, n], 12);
  for i := 0 to n do
    for j := 0 to n do
    begin
      t[i, j, 0] := 0;
      t[i, 0, j] := 0;
      t[0, i, j] := 0;
    end;
  for k := 1 to n do
    for j := 1 to n do
      for i := 1 to n do
        if (a[i] = b[j]) and (a[i] = c[k]) then
          t[i, j, k] := t[i - 1, j - 1, k - 1] + 1
        else if (t[i - 1, j, k] >= t[i, j - 1, k]) and (t[i - 1, j, k] >= t[i, j, k - 1]) then
          t[i, j, k] := t[i - 1, j, k]
        else if t[i, j - 1, k] >= t[i, j, k - 1] then
          t[i, j, k] := t[i, j - 1, k]
        else
          t[i, j, k] := t[i, j, k - 1];
  Result := t[n, n, n];
end;

function Work(n, rounds: Integer): Integer;
var a, b, c: Variant; i, round, total, seed: Integer;
begin
  total := 0;
  seed := 3;
  a := VarArrayCreate([1, n], 12);
  b := VarArrayCreate([1, n], 12);
  c := VarArrayCreate([1, n], 12);
  for round := 1 to rounds do
  begin
    for i := 1 to n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      a[i] := (seed div 256) mod 3;
      seed := (seed * 1103 + 12345) mod 65536;
      b[i] := (seed div 256) mod 3;
      seed := (seed * 1103 + 12345) mod 65536;
      c[i] := (seed div 256) mod 3;
    end;
    total := total + Lcs3(a, b, c, n);
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(36, 2)));
end.
