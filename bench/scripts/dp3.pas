{ The longest common subsequence of three sequences: a three-dimensional
  Variant table t[i, j, k] of the longest common subsequence of the first
  i, j and k items, each cell from its lower neighbours in each index. }
function Lcs3(a, b, c: Variant; n: Integer): Integer;
var t: Variant; i, j, k, best, x: Integer;
begin
  t := VarArrayCreate([0, n, 0, n, 0, n], 12);
  for i := 0 to n do
    for j := 0 to n do
    begin
      t[i, j, 0] := 0;
      t[i, 0, j] := 0;
      t[0, i, j] := 0;
    end;
  for i := 1 to n do
    for j := 1 to n do
      for k := 1 to n do
        if (a[i] = b[j]) and (b[j] = c[k]) then
          t[i, j, k] := t[i - 1, j - 1, k - 1] + 1
        else
        begin
          best := t[i - 1, j, k];
          x := t[i, j - 1, k];
          if x > best then
            best := x;
          x := t[i, j, k - 1];
          if x > best then
            best := x;
          t[i, j, k] := best;
        end;
  Result := t[n, n, n];
end;

function Work(n, rounds: Integer): Integer;
var a, b, c: Variant; i, round, total, seed: Integer;
begin
  total := 0;
  seed := 5;
  a := VarArrayCreate([1, n], 12);
  b := VarArrayCreate([1, n], 12);
  c := VarArrayCreate([1, n], 12);
  for round := 1 to rounds do
  begin
    for i := 1 to n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      a[i] := (seed div 256) mod 4;
      seed := (seed * 1103 + 12345) mod 65536;
      b[i] := (seed div 256) mod 4;
      seed := (seed * 1103 + 12345) mod 65536;
      c[i] := (seed div 256) mod 4;
    end;
    total := total + Lcs3(a, b, c, n);
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(40, 2)));
end.
