{ lcs with the whole table a two-dimensional Variant array t[i, j], the
  texts compared a character against a character. }
function Work(n, rounds: Integer): Integer;
var a, b: string; t: Variant; i, j, round, total, seed: Integer;
begin
  total := 0;
  seed := 7;
  t := VarArrayCreate([0, n, 0, n], 12);
  for round := 1 to rounds do
  begin
    a := '';
    b := '';
    for i := 1 to n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      a := a + Chr(97 + (seed div 256) mod 4);
      seed := (seed * 1103 + 12345) mod 65536;
      b := b + Chr(97 + (seed div 256) mod 4);
    end;
    for j := 0 to n do
      t[0, j] := 0;
    for i := 1 to n do
    begin
      t[i, 0] := 0;
      for j := 1 to n do
        if a[i] = b[j] then
          t[i, j] := t[i - 1, j - 1] + 1
        else if t[i - 1, j] >= t[i, j - 1] then
          t[i, j] := t[i - 1, j]
        else
          t[i, j] := t[i, j - 1];
    end;
    total := total + t[n, n];
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(300, 10)));
end.
