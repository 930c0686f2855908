{ lcs over the character codes of two texts kept in arrays of Integers,
  the table an array of rows t[i][j], the larger neighbour taken by Max. }
function Lcs(ca, cb: Variant; n: Integer): Integer;
var t, row, prev: Variant; i, j: Integer;
begin
  t := VarArrayCreate([0, n], 12);
  for i := 0 to n do
  begin
    t[i] := VarArrayCreate([0, n], 3);
    t[i][0] := 0;
  end;
  for j := 0 to n do
    t[0][j] := 0;
  for i := 1 to n do
    for j := 1 to n do
      if ca[i] = cb[j] then
        t[i][j] := t[i - 1][j - 1] + 1
      else
        t[i][j] := Max(t[i - 1][j], t[i][j - 1]);
  Result := t[n][n];
end;

function Work(n, rounds: Integer): Integer;
var ca, cb: Variant; i, round, total, seed: Integer;
begin
  total := 0;
  seed := 7;
  ca := VarArrayCreate([1, n], 3);
  cb := VarArrayCreate([1, n], 3);
  for round := 1 to rounds do
  begin
    for i := 1 to n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      ca[i] := 97 + (seed div 256) mod 4;
      seed := (seed * 1103 + 12345) mod 65536;
      cb[i] := 97 + (seed div 256) mod 4;
    end;
    total := total + Lcs(ca, cb, n);
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(300, 10)));
end.
